// The lines of the open order of a table or tab.
#include "data/json/envelope.h"
#include "data/session/query.h"
#include "services/restaurante/operations.h"
#include "services/restaurante/reads_sql.h"

namespace zelto::restaurante {

namespace {

// `id` is a table (or tab) number or an order id.
std::string OrderLines(bool tabs, std::string_view id) {
    DataSet lines;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(lines, OrderLinesSql(tabs, id), connection.get());
    }
    return DataSetToJsonText(lines, "pedido", true, "", true, false);
}

}  // namespace

std::string GetTableOrder(std::string_view id) { return OrderLines(false, id); }

std::string GetTabOrder(std::string_view id) { return OrderLines(true, id); }

}  // namespace zelto::restaurante
