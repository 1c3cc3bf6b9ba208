/*
 * Builds SQL pieces that replace the stored functions' per-product calls. Each *Join function
 * wraps a ranked select in FirstRowJoin, and the matching *Value function reads the joined alias
 * and casts it through AsFunctionResult. A caller adds a join under an alias, then uses that same
 * alias in the value expression. Ids pass through SqlQuoted, while aliases and product names are
 * spliced in as given.
 */
#include "services/bridge/price_sql.h"

#include "data/dataset/sql_literals.h"
#include "util/text.h"

namespace zelto::bridge {

namespace {

// The first row per product of `rows` (a select of produto_id, the value and
// `n`, the row's place in its product's order) joined to the product.
std::string FirstRowJoin(std::string_view rows, std::string_view alias, std::string_view product) {
    // row_number restarts at 1 for each produto_id, so r.n = 1 leaves at most one row per product
    // and the join cannot multiply product rows. A product with no row gets null columns.
    return Concat({" left join (select * from (", rows, ") r where r.n = 1) ", alias, " on (", alias,
                ".produto_id = ", product, ".produto_id)"});
}

// Each function returns decimal(15,4): the same type, and its rounding of
// anything wider.
std::string AsFunctionResult(std::string_view value) { return Concat({"cast(", value, " as decimal(15,4))"}); }

}  // namespace

std::string TablePriceJoin(std::string_view alias, std::string_view product, std::string_view tabelapreco_id) {
    return FirstRowJoin(
        Concat({"select pt.produto_id, pt.precofinal, row_number() over (partition by pt.produto_id"
             " order by coalesce(pt.dataalterado, pt.datacadastro) desc, pt.produtotabelapreco_id) n"
             " from produtotabelapreco pt where pt.tabelapreco_id = ",
             SqlQuoted(tabelapreco_id), " and coalesce(pt.flagexcluido, '0') = '0'"}),
        alias, product);
}

std::string CompanyPriceJoin(std::string_view alias, std::string_view product, std::string_view tabelapreco_id,
                             std::string_view empresa_id) {
    // Sorting on (pe.tabelapreco_id is null) puts 0 (a row for this table) before 1 (a row for
    // every table). For example, row 7 with the table and row 3 with null give row 7 first,
    // despite its higher id.
    return FirstRowJoin(
        Concat({"select pe.produto_id, pe.precofinal, row_number() over (partition by pe.produto_id"
             " order by (pe.tabelapreco_id is null), pe.produtotabelaprecoempresa_id) n"
             " from produtotabelaprecoempresa pe where pe.empresa_id = ",
             SqlQuoted(empresa_id), " and (pe.tabelapreco_id = ", SqlQuoted(tabelapreco_id),
             " or pe.tabelapreco_id is null) and coalesce(pe.flagexcluido, '0') = '0'"}),
        alias, product);
}

std::string CostJoin(std::string_view alias, std::string_view product, std::string_view estruturacusto_id) {
    return FirstRowJoin(Concat({"select ec.produto_id, ec.custofinal, row_number() over (partition by ec.produto_id"
                             " order by ec.estruturacustoproduto_id) n"
                             " from estruturacustoproduto ec where ec.estruturacusto_id = ",
                             SqlQuoted(estruturacusto_id)}),
                        alias, product);
}

std::string TablePriceValue(std::string_view table_alias) {
    return AsFunctionResult(Concat({table_alias, ".precofinal"}));
}

std::string PriceValue(std::string_view table_alias, std::string_view product) {
    return AsFunctionResult(Concat({"coalesce(", table_alias, ".precofinal, ", product, ".tpreco01)"}));
}

std::string CompanyPriceValue(std::string_view company_alias, std::string_view table_alias) {
    // This is null only when both the company's price and the table price are missing.
    return AsFunctionResult(Concat({"coalesce(", company_alias, ".precofinal, ", table_alias, ".precofinal)"}));
}

std::string CostValue(std::string_view cost_alias, std::string_view product) {
    // The trailing 0 means the cost is never null: with no cost row and a null average cost, it
    // gives 0.0000.
    return AsFunctionResult(Concat({"coalesce(", cost_alias, ".custofinal, ", product, ".precocustomedio, 0)"}));
}

}  // namespace zelto::bridge
