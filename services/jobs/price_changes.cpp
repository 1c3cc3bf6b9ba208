// The week's price changes that the app shows its user: the products whose
// price changed from this week's Sunday to Saturday, in the price tables of
// the user's company.
#include "data/json/envelope.h"
#include "data/session/query.h"
#include "services/jobs/catalogue_sql.h"
#include "services/jobs/operations.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::jobs {

namespace {

// The company of the token's user as the user row holds it; empty when the
// user has none (then every company's changes are shown).
std::string TokenCompany(std::string_view token) {
    DataSet row;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(row, TokenCompanySql(token), connection.get(), SqlTrace::kSecret);
    }
    if (row.IsEmpty()) return "";
    row.First();
    return row.FieldByName("empresa_id").AsString();
}

}  // namespace

std::string ListWeekPriceChanges(std::string_view token) {
    const std::string empresa_id = TokenCompany(token);
    DataSet changes;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(changes, WeekPriceChangesSql(empresa_id), connection.get());
    }
    if (changes.IsEmpty()) return "Sem preços alterados";
    return DataSetToJsonText(changes, "produto", true, "", true, false);
}

}  // namespace zelto::jobs
