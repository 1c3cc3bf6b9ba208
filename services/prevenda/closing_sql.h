// The SQL of the pre-sale's last steps: closing it for the checkout, copying
// it into an order, its receipt and its print request. Every value reaches
// the text through the quoting builders.
#pragma once

#include <string>
#include <string_view>

namespace zelto::prevenda {

// ---- closing ----
// Releases the pre-sale to the checkout.
std::string ClosePreSaleSql(std::string_view prevenda_id);

// ---- the order copy ----
// The cost structure of the pre-sale's company (`estruturacusto_id`).
std::string CompanyCostStructureSql(std::string_view empresa_id);
// Every item of the pre-sale, cancelled ones included.
std::string OrderSourceItemsSql(std::string_view prevenda_id);
// The order that already carries the pre-sale's id (`pedido_id`, `numero`), if any.
std::string OrderOfPreSaleSql(std::string_view prevenda_id);
// Empty datasets with the columns of `pedido` and `pedidoproduto`.
std::string EmptyOrderSql();
std::string EmptyOrderItemsSql();
// What an order item takes from its product: unit, tax groups and the unit
// cost (`custo`) under the company's cost structure.
std::string OrderItemProductSql(std::string_view produto_id, std::string_view estruturacusto_id);
// The order's items, all of them: an order copied again holds the pre-sale's
// items as they are now, never one the pre-sale has lost since.
std::string DeleteOrderItemsSql(std::string_view pedido_id);

// ---- receipt and print queue ----
// The header as it is, whatever its flags.
std::string ReceiptHeaderSql(std::string_view prevenda_id);
// The items with their product's code, by name.
std::string ReceiptItemsSql(std::string_view prevenda_id);
std::string ReceiptCompanySql(std::string_view empresa_id);
// The stored id of the pre-sale (no row when there is none).
std::string PreSaleIdSql(std::string_view prevenda_id);
// The receipt's request in the store's document print queue.
std::string PreSalePrintRequestSql(std::string_view prevenda_id);

}  // namespace zelto::prevenda
