/*
 * Builds the statements used while loads are generated. Most are fixed text. The two that take a
 * caller's value quote it with SqlQuoted. The product summary insert also builds its price
 * expression and price-table join from price_sql's helpers.
 */
#include "services/bridge/load_generation_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/bridge/price_sql.h"

namespace zelto::bridge {

// The value is quoted once and tried as both the id and the code, so a request may name a
// definition either way. The inner join drops any definition whose company row is gone.
std::string LoadDefinitionSql(std::string_view id) {
    const std::string quoted = SqlQuoted(id);
    return "select c.* from cargapadrao c inner join empresa e on (e.empresa_id = c.empresa_id) where "
           "((c.cargapadrao_id = " +
           quoted + ") or (c.codigo = " + quoted + "))";
}

std::string CompanyCnpjSql(std::string_view empresa_id) {
    return "select cnpj from pessoa p inner join empresa e on (e.pessoa_id = p.pessoa_id) where e.empresa_id = " +
           SqlQuoted(empresa_id);
}

// The condition 1<>1 is never true, so the result has no rows but keeps the table's columns, ready
// for Append.
std::string EmptyLoadHistorySql() { return "select * from cargahistorico where (1<>1)"; }

std::string EmptyLoadTablesSql() { return "select * from cargatabela where (1<>1)"; }

// count(1) always returns exactly one row, 0 for an empty table, under the alias c.
std::string LoadTableCountSql() { return "select count(1) c from cargatabela"; }

std::string ExportedLoadTablesSql() { return "select * from cargatabela where flagexporta=1 order by nometabela"; }

std::string MainPriceTableSql() {
    // A null flagexcluido counts as '0', so rows that never had the flag set are taken as not
    // deleted.
    return "select * from tabelapreco where codigo = '01' and coalesce(flagexcluido,'0')='0'";
}

std::string DeleteProductSummarySql() { return "delete from produtoresumo"; }

std::string ProductSummaryInsertSql(std::string_view tabelapreco_id) {
    // getPreco's value, joined once for all products rather than called per row.
    const std::string price = PriceValue("tp", "p");
    // The same join text goes into both halves of the union, because each half has its own alias
    // p.
    const std::string price_join = TablePriceJoin("tp", "p", tabelapreco_id);
    // A null flagtipoproduto counts as '00', so products with no type recorded are still
    // summarised.
    const std::string sellable = "coalesce(p.flagexcluido,'0')='0' and coalesce(p.flagtipoproduto,'00')='00'";
    // The first select gives each product one row for its base unit, with a null packaging id and
    // a quantity of 1. The second gives one row per packaging, with precotabela scaled by its
    // quantity: tpreco01 10.00 with quantidade 6 gives 60.00, and a null quantidade gives 10.00.
    // Each row gets its own uuid(), and "order by nome" sorts the whole union.
    return "insert into produtoresumo (produtoresumo_id, produto_id, produtounidademedida_id, codigo, codigoean, "
           "nome, nomecomplemento, nomecompleto, categoria_id, fabricante_pessoa_id, marca_id, "
           "aliquotaacrescimodesconto, valoracrescimodesconto, precotabela, precopromocional, unidademedida_id, "
           "unidade, flagunidadefracionada, quantidadeunidade) "
           "select uuid(), p.produto_id, null, p.codigo, p.eantributavel, p.nome as nome, null, "
           "p.nome as nomecompleto, p.categoria_id, p.fabricante_pessoa_id, p.marca_id, 0.00, 0.00, p.tpreco01, " +
           price +
           ", u.unidademedida_id, u.abreviacao, coalesce(u.flagunidadefracionada,'1'), 1 "
           "from produto p left join unidademedida u on (u.unidademedida_id = p.unidademedida_id)" +
           price_join + " where " +
           sellable +
           " union "
           "select uuid(), p.produto_id, pm.produtounidademedida_id, pm.codigo, pm.eancomercial, p.nome, "
           "pm.complemento, CONCAT_WS(' - ',p.nome,pm.complemento), p.categoria_id, p.fabricante_pessoa_id, "
           "p.marca_id, pm.aliquotaacrescimodesconto, pm.valoracrescimodesconto, "
           "p.tpreco01 * coalesce(pm.quantidade,1), " +
           price +
           ", u.unidademedida_id, u.abreviacao, coalesce(u.flagunidadefracionada,'1'), coalesce(pm.quantidade,1) "
           "from produtounidademedida pm inner join produto p on (pm.produto_id = p.produto_id) "
           "left join unidademedida u on (u.unidademedida_id = pm.unidademedida_id)" +
           price_join + " where " +
           sellable + " order by nome";
}

// Running the JSON load's stored query inside this transaction, then RollbackSql, leaves no change
// it might make in place.
std::string ReadOnlyTransactionSql() { return "START TRANSACTION READ ONLY"; }

std::string RollbackSql() { return "ROLLBACK"; }

}  // namespace zelto::bridge
