// The product summary table `produtoresumo`: one row per sellable product and
// one per packaging, with the price of the store's main price table, which
// the sale screens search by name, code and barcode.
#include <string>

#include "data/query.h"
#include "data/sql_literals.h"
#include "services/bridge/loads.h"

namespace zelto::bridge {
namespace {

// The price table whose code is '01' (the store's main one), "" when none.
std::string MainPriceTableId(Connection& connection) {
    DataSet rows;
    OpenQuery(rows, "select * from tabelapreco where codigo = '01' and coalesce(flagexcluido,'0')='0'", &connection);
    if (rows.IsEmpty()) return "";
    rows.First();
    return rows["tabelapreco_id"].AsString();
}

std::string SummaryInsert(const std::string& tabelapreco_id) {
    const std::string price = "getPreco(p.produto_id, " + SqlQuoted(tabelapreco_id) + ")";
    const std::string sellable = "coalesce(p.flagexcluido,'0')='0' and coalesce(p.flagtipoproduto,'00')='00'";
    return "insert into produtoresumo (produtoresumo_id, produto_id, produtounidademedida_id, codigo, codigoean, "
           "nome, nomecomplemento, nomecompleto, categoria_id, fabricante_pessoa_id, marca_id, "
           "aliquotaacrescimodesconto, valoracrescimodesconto, precotabela, precopromocional, unidademedida_id, "
           "unidade, flagunidadefracionada, quantidadeunidade) "
           "select uuid(), p.produto_id, null, p.codigo, p.eantributavel, p.nome as nome, null, "
           "p.nome as nomecompleto, p.categoria_id, p.fabricante_pessoa_id, p.marca_id, 0.00, 0.00, p.tpreco01, " +
           price +
           ", u.unidademedida_id, u.abreviacao, coalesce(u.flagunidadefracionada,'1'), 1 "
           "from produto p left join unidademedida u on (u.unidademedida_id = p.unidademedida_id) "
           "where " +
           sellable +
           " union "
           "select uuid(), p.produto_id, pm.produtounidademedida_id, pm.codigo, pm.eancomercial, p.nome, "
           "pm.complemento, CONCAT_WS(' - ',p.nome,pm.complemento), p.categoria_id, p.fabricante_pessoa_id, "
           "p.marca_id, pm.aliquotaacrescimodesconto, pm.valoracrescimodesconto, "
           "p.tpreco01 * coalesce(pm.quantidade,1), " +
           price +
           ", u.unidademedida_id, u.abreviacao, coalesce(u.flagunidadefracionada,'1'), coalesce(pm.quantidade,1) "
           "from produtounidademedida pm inner join produto p on (pm.produto_id = p.produto_id) "
           "left join unidademedida u on (u.unidademedida_id = pm.unidademedida_id) "
           "where " +
           sellable + " order by nome";
}

}  // namespace

void RebuildProductSummary(Connection& connection) {
    const std::string tabelapreco_id = MainPriceTableId(connection);
    // Delete and insert in one transaction: the sale screens read the table
    // all the time, and a failed insert must leave the old rows, never an
    // empty table. (A truncate would commit on its own.)
    Transaction transaction(connection, IsolationLevel::kReadCommitted);
    ExecuteSQL("delete from produtoresumo", &connection);
    ExecuteSQL(SummaryInsert(tabelapreco_id), &connection);
    transaction.Commit();
}

}  // namespace zelto::bridge
