// The statements of the waiter app's orders: finding an open order, adding
// items, payments, closing a table, the ticket, and the settings and rows
// they read. Every value from outside is quoted here; the operations only run
// what these builders return.
#pragma once

#include <string>
#include <string_view>

#include "util/money.h"

namespace zelto::restaurante {

// An order is open while it is neither cancelled, deleted nor invoiced.
inline constexpr std::string_view kOpenOrderTests =
    " and coalesce(flagcancelado,'0')= '0' and coalesce(flagexcluido, '0')= '0'"
    " and coalesce(flagfaturado, '0')= '0' ";
inline constexpr std::string_view kOpenOrderTestsOnP =
    " and coalesce(p.flagcancelado,'0')= '0' and coalesce(p.flagexcluido, '0')= '0'"
    " and coalesce(p.flagfaturado, '0')= '0' ";

// "select p.* from pedido p where 1=1", the open-order tests, then `filter`.
inline std::string OpenOrdersSql(std::string_view filter) {
    std::string sql = "select p.* from pedido p where 1=1";
    sql += kOpenOrderTests;
    sql += filter;
    return sql;
}

// ---- orders, items and payments

// The open orders whose `column` ("numeromesa" or "numerocomanda") holds `number`.
std::string OpenOrdersOfSql(std::string_view column, std::string_view number);
// The open order with this id.
std::string OpenOrderSql(std::string_view pedido_id);
// The product row of an item for a company: `custo` and `preco`, and with
// `tax_groups` the product's tax groups.
std::string ItemProductSql(std::string_view produto_id, std::string_view estruturacusto_id,
                           std::string_view tabelapreco_id, std::string_view empresa_id, bool tax_groups);
std::string HighestItemNumberSql(std::string_view pedido_id);
// Raises an existing order's totals in place, writing only what an add changes.
std::string RaiseOrderTotalsSql(std::string_view pedido_id, Money added);
// A 'requisicao', 'expedicao' or 'pedido' print request of a record.
std::string PrintRequestSql(std::string_view documento, std::string_view id);
// The order's totals after a payment (dataset "totais").
std::string PaymentTotalsSql(std::string_view pedido_id);
// The payment conditions that are not deleted.
std::string PaymentConditionsSql();
// No row of `pedidoproduto`: the columns new lines are appended to.
std::string EmptyOrderLinesSql();
// The company row (every column).
std::string CompanySql(std::string_view empresa_id);
// The value of a setting of `configuracao` (no row when it is not set).
std::string SettingSql(std::string_view name);
// The setting that says whether an add also queues the kitchen's copy
// ("expedicao"): its value, '0' when null.
std::string RequisitionModeSql();

// Closing a table, in the order they run.
std::string CloseOrderSql(std::string_view pedido_id, Money fee, Money total);
std::string LineFeesSql(std::string_view pedido_id, Money share);  // share: the percentage / 100
std::string DeletePreSaleSql(std::string_view pedido_id);
std::string DeletePreSaleLinesSql(std::string_view pedido_id);
// The pre-sale copy of the order, and of its lines that are not cancelled
// grouped by product and price.
std::string PreSaleSql(std::string_view pedido_id);
std::string PreSaleLinesSql(std::string_view pedido_id);

// ---- the ticket: the order, its lines by product name and its payments by condition name
std::string ReceiptOrderSql(std::string_view pedido_id);
std::string ReceiptLinesSql(std::string_view pedido_id);
std::string ReceiptPaymentsSql(std::string_view pedido_id);

}  // namespace zelto::restaurante
