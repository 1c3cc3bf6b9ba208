/*
 * Holds the thin helpers the results operations share. QueryRows runs a statement on a connection
 * the caller opened and still owns. The two JSON helpers pass the same options to
 * DataSetToJsonText and differ only in whether the status member is written. WithStatus stamps the
 * status onto a reply built from NestedRows.
 */
#include "services/jobs/results_common.h"

#include "data/dataset/sql_literals.h"
#include "data/json/envelope.h"
#include "data/json/json_status.h"
#include "data/session/query.h"
#include "services/jobs/results_terms_sql.h"

namespace zelto::jobs {

DataSet QueryRows(Connection& connection, const std::string& sql) {
    DataSet rows;
    OpenQuery(rows, sql, &connection);
    return rows;
}

std::string ListEnvelope(DataSet& rows, std::string_view name) {
    return DataSetToJsonText(rows, name, true, "", true, false);
}

JsonValue NestedRows(DataSet& rows, std::string_view name) {
    return JsonValue::Raw(DataSetToJsonText(rows, name, false, "", true, false));
}

std::string WithStatus(JsonValue& reply, bool found, std::string_view found_message,
                       std::string_view missing_message) {
    // success is written as the number 1 or 0, not as a boolean.
    reply["success"] = found ? 1 : 0;
    reply["message"] = found ? found_message : missing_message;
    return reply.Text();
}

}  // namespace zelto::jobs
