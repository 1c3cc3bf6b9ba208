// The statements of the pre-sale, generic-table and delivery-platform routes.
// Every outside value is quoted here, so the tests run the very texts the
// routes run.
#pragma once

#include <string>
#include <string_view>

#include "util/datetime.h"

namespace zelto::core {

// ---- online pre-sales

// Marks processed the pre-sales of the last ten days that an uncancelled sale
// was made from.
std::string CloseSoldPreSalesSql();
// The five lists of the online feed: pre-sales that are settled or whose
// status allows invoicing (or that have no status), and their items,
// payments, customers and contacts. An empty id or company and a zero date
// filter nothing.
std::string OnlinePreSalesSql(DateTime date, std::string_view id, std::string_view empresa_id);
std::string OnlinePreSaleItemsSql(DateTime date, std::string_view id, std::string_view empresa_id);
std::string OnlinePreSalePaymentsSql(DateTime date, std::string_view id, std::string_view empresa_id);
std::string OnlinePreSaleCustomersSql(DateTime date, std::string_view id, std::string_view empresa_id);
std::string OnlinePreSaleContactsSql(DateTime date, std::string_view id, std::string_view empresa_id);

// ---- one pre-sale, by number or id

// One row per item with the pre-sale's delivery and customer columns.
std::string PreSaleDetailSql(std::string_view id);
// The pre-sale's contact (its columns first).
std::string PreSaleContactSql(std::string_view id);
std::string PreSalePaymentsSql(std::string_view prevenda_id);

// ---- invoicing (the tills' status statements are shared with the bridge:
// services/endpoint_kit/terminal_status_sql.h)

// The pre-sale's state and fiscal document, locked until the invoicing's
// transaction ends.
std::string LockPreSaleForInvoiceSql(std::string_view prevenda_id);
std::string InvoicePreSaleSql(std::string_view prevenda_id, std::string_view documentocupom_id,
                              std::string_view numeroserie);
// The tables a pre-sale is exported with, in export order.
inline constexpr const char* kPreSaleExportTables[] = {"prevenda", "prevendaproduto", "prevendapagamento"};

// ---- generic table rows

// True for a plain SQL name: a letter or "_", then letters, digits or "_",
// at most 64 characters.
bool IsPlainSqlName(std::string_view name);
// The number of tables of the current database with that name (0 or 1).
std::string TableExistsSql(std::string_view table);
// Every column of the table, of the row whose <table>_id is `id` when the id
// is not empty. The table must be a plain name (checked by the caller).
std::string TableRowSql(std::string_view table, std::string_view id);

// ---- delivery platform token

std::string PlatformAddressSql();
std::string CachedPlatformTokenSql();
std::string PlatformStoreSql(std::string_view empresa_id);
// The token row; the database computes the expiry, five minutes before the
// lifetime runs out.
std::string StorePlatformTokenSql(std::string_view token, long long lifetime);

}  // namespace zelto::core
