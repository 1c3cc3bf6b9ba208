// The sales screens of the employee app: the product mix with items per
// sale, the largest sales of the month and the daily sales chart.
#include "data/dataset/dataset.h"
#include "services/jobs/operations.h"
#include "services/jobs/results_common.h"
#include "services/jobs/results_sales_sql.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::jobs {

std::string GetProductMix() {
    auto connection = NewDatabaseConnection();
    DataSet mix = QueryRows(*connection, ProductMixSql());
    DataSet items = QueryRows(*connection, ItemsPerSaleSql());

    JsonValue reply = JsonValue::Object();
    JsonValue& body = reply["mix"];
    body["itens"].Append(NestedRows(mix, "array"));
    body["ticketmedio"].Append(NestedRows(items, "array"));
    return WithStatus(reply, !items.IsEmpty(), "Dados encontrados.", "Dados não encontrados.");
}

std::string GetLargestSales() {
    auto connection = NewDatabaseConnection();
    DataSet sales = QueryRows(*connection, LargestSalesSql());
    return ListEnvelope(sales, "rankmaxvenda");
}

std::string GetDailySales(std::string_view token) {
    // The chart reads a quoted text holding the series "[[day,value],...]";
    // a user who may not see figures gets the empty series.
    auto connection = NewDatabaseConnection();
    const TokenUser user = ReadTokenUser(token, *connection);
    std::string series = "\"[";
    if (user.privileged) {
        DataSet days = QueryRows(*connection, DailySalesSql(user.empresa_id));
        bool first = true;
        for (days.First(); !days.Eof(); days.Next()) {
            if (!first) series += ',';
            first = false;
            const Field valor = days["valor"];
            series += "[" + days["dia"].AsString() + "," + (valor.IsNull() ? "null" : valor.AsString()) + "]";
        }
    }
    return series + "]\"";
}

}  // namespace zelto::jobs
