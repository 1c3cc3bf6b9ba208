// The statements of load generation, one route group: "gerarcarga"
// (load_generation.cpp) and the loads it generates (loads.h: general_load.cpp,
// json_load.cpp, load_package.cpp, load_tables.cpp, product_summary.cpp). Here
// are the load definition, the load tables, the control record, the product
// summary and the read-only run of a JSON load's query; the loads' own export
// queries are in general_load_sql, pdv_load_sql and plu_file_sql. Every value
// from outside is quoted here; the operations only run what these builders
// return.
#pragma once

#include <string>
#include <string_view>

namespace zelto::bridge {

// The load definition whose id or code is `id`, with a company behind it.
std::string LoadDefinitionSql(std::string_view id);

// The CNPJ of a company's person (column cnpj).
std::string CompanyCnpjSql(std::string_view empresa_id);
// No row of `cargahistorico`: the columns a control record is appended to.
std::string EmptyLoadHistorySql();

// ---- the load tables (`cargatabela`)
// No row: the columns the default tables are appended to.
std::string EmptyLoadTablesSql();
// How many load tables there are (column c).
std::string LoadTableCountSql();
// The tables a load exports, by name.
std::string ExportedLoadTablesSql();

// ---- the product summary (`produtoresumo`)
// The store's main price table (code '01', not deleted).
std::string MainPriceTableSql();
std::string DeleteProductSummarySql();
// One row per sellable product and one per packaging, priced from the price
// table `tabelapreco_id`.
std::string ProductSummaryInsertSql(std::string_view tabelapreco_id);

// ---- a JSON load's query runs inside a read-only transaction, rolled back afterwards
std::string ReadOnlyTransactionSql();
std::string RollbackSql();

}  // namespace zelto::bridge
