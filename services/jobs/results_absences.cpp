// The staff-absence screens of the employee app: absences per company and
// the staff with the most absences this month. Both are open to any token:
// they name people and counts, no money.
#include "data/dataset/dataset.h"
#include "services/jobs/operations.h"
#include "services/jobs/results_common.h"
#include "services/jobs/results_absences_sql.h"

namespace zelto::jobs {

std::string GetMonthAbsences(std::string_view /*token*/) {
    auto connection = NewDatabaseConnection();
    DataSet companies = QueryRows(*connection, MonthAbsencesSql());
    return ListEnvelope(companies, "faltacolaborador");
}

std::string GetTopFiveAbsences(std::string_view /*token*/) {
    auto connection = NewDatabaseConnection();
    DataSet people = QueryRows(*connection, TopAbsencesSql());
    return ListEnvelope(people, "rankingfaltacolaborador");
}

}  // namespace zelto::jobs
