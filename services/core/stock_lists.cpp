// The lists the store programs load: occurrences, open purchase orders, the
// products kept at a storage location and a company's stock rows; and the
// NF-e key of an occurrence's order.
#include "data/json/envelope_spool.h"
#include "data/json/envelope.h"
#include "data/json/json_value.h"
#include "data/session/query.h"
#include "services/core/operations.h"
#include "services/core/stock_counts_sql.h"
#include "util/text_format.h"

namespace zelto::core {

namespace {

using ListSql = std::string (*)(DateTime, std::string_view, std::string_view);

// Headers and items under their table names, with field definitions and no
// status; a text that is no "yyyy-mm-dd" date filters no date.
std::string HeadersAndItems(std::string_view data, std::string_view id, std::string_view empresa_id,
                            ListSql header_sql, std::string_view header_name, ListSql item_sql,
                            std::string_view item_name) {
    const DateTime date = ParseIsoDate(data);
    auto connection = NewDatabaseConnection();
    DataSet headers, items;
    OpenQuery(headers, header_sql(date, id, empresa_id), connection.get());
    OpenQuery(items, item_sql(date, id, empresa_id), connection.get());
    JsonValue reply = AddDataSetToJson(headers, header_name, true);
    AddDataSetToJson(reply, items, item_name, true);
    return reply.Text();
}

}  // namespace

std::string GetOccurrences(std::string_view data, std::string_view ocorrenciaproduto_id,
                           std::string_view empresa_id) {
    return HeadersAndItems(data, ocorrenciaproduto_id, empresa_id, OccurrenceListSql, "ocorrenciaproduto",
                           OccurrenceItemListSql, "ocorrenciaprodutoitem");
}

std::string GetOpenPurchaseOrders(std::string_view data, std::string_view pedidoentrada_id,
                                  std::string_view empresa_id) {
    return HeadersAndItems(data, pedidoentrada_id, empresa_id, PurchaseOrderListSql, "pedidoentrada",
                           PurchaseOrderItemListSql, "pedidoentradaproduto");
}

// Read on the service-wide connection; empty when the order has no
// authorised note.
std::string GetOccurrenceInvoiceKey(std::string_view id) {
    return QueryFieldValue(OccurrenceInvoiceKeySql(id), "chv_nfe");
}

std::string GetProductsByLocation(std::string_view localizacao_id) {
    auto connection = NewDatabaseConnection();
    DataSet products;
    OpenQuery(products, ProductsByLocationSql(localizacao_id), connection.get());
    return AddDataSetToJson(products, "produto", true).Text();
}

SpooledText GetProductStock(std::string_view empresa_id, std::string_view estoque_id) {
    auto connection = NewDatabaseConnection();
    return QueryToJsonSpool(*connection, ProductStockSql(empresa_id, estoque_id), "produtoestoque", true, "", true,
                            true);
}

}  // namespace zelto::core
