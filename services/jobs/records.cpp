// The employee app's record lists: people, the order with the highest total,
// the orders list and the lookup lists of the app's forms.
#include <stdexcept>

#include "data/json/envelope_spool.h"
#include "data/json/envelope.h"
#include "data/session/query.h"
#include "services/jobs/operations.h"
#include "services/jobs/records_sql.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::jobs {

namespace {

// Runs the query on a connection of its own and answers its rows under
// `name`, nulls as null, with or without the success member.
std::string Envelope(const std::string& sql, std::string_view name, bool with_status) {
    DataSet rows;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(rows, sql, connection.get());
    }
    return DataSetToJsonText(rows, name, with_status, "", true, false);
}

}  // namespace

SpooledText ListPeople() {
    auto connection = NewDatabaseConnection();
    return QueryToJsonSpool(*connection, PeopleSql(), "pessoa", false, "", true, false);
}

std::string GetHighestOrder() { return Envelope(HighestOrderSql(), "pedido", false); }

std::string ListTableOrders() {
    return Envelope(TableOrdersSql(), "mesas", true);
}

std::string GetLookupTable(std::string_view tabela) {
    const std::string sql = LookupTableSql(tabela);
    // A list the app does not know is a fault of the caller: the 500 answer.
    if (sql.empty()) throw std::invalid_argument("Tabela não disponível para consulta");
    return Envelope(sql, "tabelas", true);
}

}  // namespace zelto::jobs
