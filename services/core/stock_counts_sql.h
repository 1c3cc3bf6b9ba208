// The statements of the stock-count and occurrence routes. Every outside
// value is quoted here, so the tests run the very texts the routes run.
#pragma once

#include <string>
#include <string_view>

#include "util/datetime.h"

namespace zelto::core {

// ---- processing a count

// The occurrence row the gates read.
std::string OccurrenceSql(std::string_view id);
// The same row locked for the rest of the transaction, so two runs on one
// count queue here instead of both passing the gates.
std::string LockOccurrenceSql(std::string_view id);

inline constexpr std::string_view kDropStockAtFinishSql = "drop temporary table if exists  tmp_ocorrencia_estoque;";
// The stock of each item of the occurrence as it stood when the count was
// finished: the movements of the company's stock before `datafinalizada`, or,
// with `daily_position`, the daily stock position. The key is part of the
// CREATE: a later ALTER would end the open transaction on MySQL.
std::string CreateStockAtFinishSql(std::string_view id, bool daily_position);
// Items without a movement keep their system quantity.
std::string ApplyStockAtFinishSql(std::string_view id);

// Marks the occurrence processed; with a recount id, links it to the recount.
// Only an unprocessed occurrence changes, so one run can change one row.
std::string MarkProcessedSql(std::string_view id, std::string_view usuario_id, std::string_view recount_id);
// The recount's creation time from the database's clock.
std::string StampRecountSql(std::string_view recount_id);
// Copies the items whose counted quantity differs from the system quantity:
// the recount expects the old counted quantity and has none counted yet.
std::string CopyDivergentItemsSql(std::string_view id, std::string_view recount_id);
// The occurrence's items.
std::string OccurrenceItemsSql(std::string_view id);
// The finish time of the occurrence, the last stock processing run and the
// last movement before now, as datafinalizada, data_proc and data_est.
std::string StockTimesSql(std::string_view id);

// ---- lists

// Header and item queries of the occurrence list (by id, company and date
// since midnight); an empty filter (a zero date) is left out.
std::string OccurrenceListSql(DateTime date, std::string_view id, std::string_view empresa_id);
std::string OccurrenceItemListSql(DateTime date, std::string_view id, std::string_view empresa_id);
// The same for the purchase orders not invoiced yet.
std::string PurchaseOrderListSql(DateTime date, std::string_view id, std::string_view empresa_id);
std::string PurchaseOrderItemListSql(DateTime date, std::string_view id, std::string_view empresa_id);

// ---- page, NF-e key, products and stock

// The occurrence (not deleted) with its purpose name and person.
std::string OccurrencePageHeaderSql(std::string_view id);
// Its items with product code and name, by product name.
std::string OccurrencePageItemsSql(std::string_view id);
// The authorised NF-e of the order the occurrence refers to (column chv_nfe).
std::string OccurrenceInvoiceKeySql(std::string_view id);
std::string ProductsByLocationSql(std::string_view localizacao_id);
std::string ProductStockSql(std::string_view empresa_id, std::string_view estoque_id);

}  // namespace zelto::core
