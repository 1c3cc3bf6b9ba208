// The prices and costs the database's stored functions give one product at a
// time (db/functions.sql), as tables of one row per product that a load's
// product query joins: calling a function per product made the loads' product
// queries run one small query per function and product. Each join is a
// LEFT JOIN on `produto_id` of the product alias given, and yields the exact
// value and type (decimal(15,4)) the function returns, nulls and fallbacks
// included, through the column expressions below.
#pragma once

#include <string>
#include <string_view>

namespace zelto::bridge {

// `<alias>.precofinal`: the live price of the product in the price table that
// changed last (by `dataalterado`, else `datacadastro`; a row without either
// comes last; ties by id), null without one: what getPrecoTabela reads.
std::string TablePriceJoin(std::string_view alias, std::string_view product, std::string_view tabelapreco_id);

// `<alias>.precofinal`: the company's own live price for the price table, a
// row for that table before a row for every table (ties by id): the first
// half of getPrecoEmpresa.
std::string CompanyPriceJoin(std::string_view alias, std::string_view product, std::string_view tabelapreco_id,
                             std::string_view empresa_id);

// `<alias>.custofinal`: the first cost row (by id) of the product in the cost
// structure: the first half of getPrecoCustoCMV.
std::string CostJoin(std::string_view alias, std::string_view product, std::string_view estruturacusto_id);

// getPrecoTabela: the table price joined as `table_alias`.
std::string TablePriceValue(std::string_view table_alias);
// getPreco: the table price, else the product's own `tpreco01`.
std::string PriceValue(std::string_view table_alias, std::string_view product);
// getPrecoEmpresa: the company's price, else the table price.
std::string CompanyPriceValue(std::string_view company_alias, std::string_view table_alias);
// getPrecoCustoCMV: the structure's cost, else the product's average cost, else 0.
std::string CostValue(std::string_view cost_alias, std::string_view product);

}  // namespace zelto::bridge
