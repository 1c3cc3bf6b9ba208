// The queries the general load exports its tables with. The table name picks
// the query, compared exactly, case included: the store's point-of-sale
// program expects the product and person files in their own column layout,
// while any other name (a capitalised "Produto" too) is exported whole.
#pragma once

#include <string>
#include <string_view>

namespace zelto::bridge {

// Every row and column of a table: "select * from `<name>` ". The name must
// already have passed IsPlainTableName (load_tables.h).
std::string PlainTableQuery(std::string_view nometabela);

// The product file: live products, the price of `tabelapreco_id` first as
// "tpreco01", then the product's columns (its own "tpreco01" among them, which
// the dataset layer names "tpreco01_1").
std::string ProductExportQuery(std::string_view tabelapreco_id);

// The person file: people not deleted; a partial file keeps only companies,
// suppliers, sellers, employees and carriers.
std::string PersonExportQuery(bool partial);

// The query of one `cargatabela` row of the general load.
std::string GeneralExportQuery(std::string_view nometabela, bool partial, std::string_view tabelapreco_id);

}  // namespace zelto::bridge
