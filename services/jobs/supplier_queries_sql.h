// The statements of the supplier's views in the employee app, as builders so
// that tests run the very texts the routes run. `pessoa_id` is the supplier's
// person, read from the desktop session; values are quoted here.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

// pessoa_id: the user of the desktop session `usuariosessao_id` (the ERP
// signs a supplier in with its person id as the session's user).
std::string DesktopSessionSupplierSql(std::string_view usuariosessao_id);

// The supplier's last scheduled visit.
std::string SupplierVisitDaySql(std::string_view pessoa_id);

// The supplier's products in the returns warehouse of company `empresa_id`,
// one row per product with its quantity, final cost and value, highest value
// first. Only products that have a cost in the company's cost structure.
std::string SupplierReturnsStockItemsSql(std::string_view empresa_id, std::string_view pessoa_id);
// The value of the same stock (positive quantities only) as one aggregate
// row; without stock its value is null.
std::string SupplierReturnsStockTotalSql(std::string_view empresa_id, std::string_view pessoa_id);

// The supplier's five products sold most (`most_sold`) or least in the last
// month, by quantity, with value and quantity sold; among equal quantities
// the lower product id first.
std::string SupplierBestSellersSql(std::string_view pessoa_id, bool most_sold);

// What is open of the supplier's titles in `table` ("titulo", the store's
// receivables, or "titulopagar", its payables): one row, valortotal null when
// nothing is open.
std::string SupplierOpenTitlesSql(std::string_view table, std::string_view pessoa_id);

// The supplier's fiscal notes received by the store and not yet processed,
// oldest first: without a live stock occurrence (`released` false), or with a
// live, unfinished one (`released` true).
std::string SupplierNotesInReceiptSql(std::string_view pessoa_id, bool released);

}  // namespace zelto::jobs
