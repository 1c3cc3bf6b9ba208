/*
 * Builds the existence check that saving an app occurrence runs inside its transaction.
 */
#include "services/jobs/occurrences_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::jobs {

std::string OccurrenceExistsSql(std::string_view ocorrenciaproduto_id) {
    return "select 1 from ocorrenciaproduto where ocorrenciaproduto_id = " + SqlQuoted(ocorrenciaproduto_id);
}

}  // namespace zelto::jobs
