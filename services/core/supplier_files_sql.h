// The SQL of the stored picture, the supplier price list, the partner lists
// and the fiscal-note reports, as the routes run it. Every outside value is
// quoted here; the tests run these very texts.
#pragma once

#include <string>
#include <string_view>

namespace zelto::core {

// Reads the next statement's transaction without waiting for writers.
inline constexpr std::string_view kReadUncommittedSql = "SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED";

std::string StoredPictureSql(std::string_view imagem_id);

// The name of the person with this CNPJ (no row when there is none).
std::string PersonNameByCnpjSql(std::string_view cnpj);
// The privileged users that are not deleted: each gets a notice of a price query.
extern const std::string_view kPrivilegedUsersSql;
// The notice table's columns, no rows.
extern const std::string_view kNoticeShapeSql;
// The supplier's not-deleted products with a tax EAN at their price in the
// default price table, by EAN.
std::string SupplierPricesSql(std::string_view cnpj_fornecedor);

// The 80 columns of the not-deleted people that are a company, a supplier, a
// seller, an employee or a carrier.
std::string PartnerPeopleSql();
// The stock settings of a company's products, all four rows not deleted, a
// discontinued product without initial stock left out.
std::string CompanyProductsSql(std::string_view empresa_id);

// Whether a report date is exactly eight digits (yyyymmdd).
bool IsReportDate(std::string_view date);
// Per company, day and model: documents issued (cancelled ones too),
// cancelled, numbers voided and keys used, over [data_ini, data_fim]. The
// dates are quoted; the database compares them with the date columns.
std::string IssuedInvoicesSql(std::string_view data_ini, std::string_view data_fim);
// One row per processed, not-deleted received document of the period.
std::string ReceivedInvoicesSql(std::string_view data_ini, std::string_view data_fim);

}  // namespace zelto::core
