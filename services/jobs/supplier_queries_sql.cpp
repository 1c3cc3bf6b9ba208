#include "services/jobs/supplier_queries_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::jobs {

namespace {

// The columns of a returns-stock answer; `codigo_fallback` and `value` are
// where the items and the total differ. Columns are counted by the ORDER BY
// (11 is the value).
std::string ReturnsStockColumns(std::string_view codigo_fallback, std::string_view value) {
    return "select pe.empresa_id, pe.produto_id, p.fornecedor_pessoa_id,"
           " coalesce(p.nome, 'Não informado') nome_produto,"
           " coalesce(p.codigo, '" + std::string(codigo_fallback) + "') codigo_produto,"
           " CONCAT('../public/img/', p.imagem_id, '.jpg') urlimg,"
           " coalesce(p.imagem_id, 'semimagem') imagem_id,"
           " (select CONCAT_WS('-', pp.codigo, pp.nome) from produtopessoa pp"
           " where pp.pessoa_id = p.fornecedor_pessoa_id and pp.produto_id = p.produto_id limit 1)"
           " produto_nome_fornecedor,"
           " pe.quantidade, ep.custofinal, " + std::string(value) + " valortotal";
}

// The returns warehouse of the company and the cost of its cost structure.
std::string ReturnsStockSource(std::string_view empresa_id, std::string_view pessoa_id) {
    return " from produtoestoque pe"
           " left join produto p on (p.produto_id = pe.produto_id)"
           " left join estruturacustoproduto ep on (ep.produto_id = pe.produto_id)"
           " left join pessoa ps on (ps.pessoa_id = p.fornecedor_pessoa_id)"
           " left join empresa e on (e.empresa_id = pe.empresa_id)"
           " where p.produto_id = pe.produto_id and pe.estoque_id = e.rma_estoque_id"
           " and ep.estruturacusto_id = e.estruturacusto_id"
           " and pe.empresa_id = " + SqlQuoted(empresa_id) +
           " and p.fornecedor_pessoa_id = " + SqlQuoted(pessoa_id);
}

}  // namespace

std::string DesktopSessionSupplierSql(std::string_view usuariosessao_id) {
    return "select us.usuario_id pessoa_id from usuariosessao us where us.usuariosessao_id = " +
           SqlQuoted(usuariosessao_id);
}

std::string SupplierVisitDaySql(std::string_view pessoa_id) {
    return "select a.dataagendamento from atendimento a where a.pessoa_id = " + SqlQuoted(pessoa_id) +
           " order by a.dataagendamento desc limit 1";
}

std::string SupplierReturnsStockItemsSql(std::string_view empresa_id, std::string_view pessoa_id) {
    return ReturnsStockColumns("Não informado", "pe.quantidade * ep.custofinal") +
           ReturnsStockSource(empresa_id, pessoa_id) + " group by 1,2 order by 11 desc";
}

// The total's placeholder code has always reached the app with a blank after
// the N ("N ão informado"); it is kept so.
std::string SupplierReturnsStockTotalSql(std::string_view empresa_id, std::string_view pessoa_id) {
    return ReturnsStockColumns("N ão informado", "sum((pe.quantidade * ep.custofinal))") +
           ReturnsStockSource(empresa_id, pessoa_id) + " and pe.quantidade > 0 order by 11 desc";
}

// Sales that move stock out, neither the line nor the document cancelled, of
// products the supplier has its own code for. A product the supplier lists
// under two codes counts once per code. The window's documents come first and
// their lines are matched against the supplier's products inside the lines'
// index, so only the supplier's lines of the window are read whole, however
// long the products' history. Among equal quantities the lower product id
// comes first.
std::string SupplierBestSellersSql(std::string_view pessoa_id, bool most_sold) {
    const std::string supplier = SqlText(pessoa_id);
    return "select straight_join mp.produto_id, pp.codigo, p.eantributavel, coalesce(pp.nome, p.nome) nome,"
           " SUBDATE(CURRENT_DATE(), INTERVAL 1 MONTH) dataini, coalesce(p.imagem_id, 'semimagem') imagem_id,"
           " sum(mp.valortotal) ValorTotal, sum(mp.quantidadecomercial) QtdTotal"
           " from movimentosaida ms"
           " inner join naturezaoperacao n on (n.naturezaoperacao_id = ms.naturezaoperacao_id)"
           " inner join movimentosaidaproduto l on (l.movimentosaida_id = ms.movimentosaida_id)"
           " inner join movimentosaidaproduto mp on (mp.movimentosaidaproduto_id = l.movimentosaidaproduto_id)"
           " inner join produtopessoa pp on (pp.produto_id = mp.produto_id)"
           " left join produto p on (p.produto_id = pp.produto_id)"
           " where coalesce(ms.flagtipooperacao, '1') = '1' and n.flagentradasaida = 'S'"
           " and n.flagmovimentaestoque = '1'"
           " and coalesce(l.flagcancelado, '0') = '0' and coalesce(ms.flagcancelado, '0') = '0'"
           " and ms.data >= SUBDATE(CURRENT_DATE(), INTERVAL 1 MONTH)"
           " and l.produto_id in (select x.produto_id from produtopessoa x where x.pessoa_id = " + supplier + ")"
           " and pp.pessoa_id = " + supplier +
           " and coalesce(p.flagexcluido, '0') = '0' and coalesce(ms.flagexcluido, '0') = '0'"
           " GROUP BY 1 ORDER BY 8" + (most_sold ? " DESC" : "") + ", 1 LIMIT 5";
}

// A title whose settled flag was never written is still owed, so null reads
// as open like '0'.
std::string SupplierOpenTitlesSql(std::string_view table, std::string_view pessoa_id) {
    return "select CAST(sum(t.valor) as decimal(15,4)) valortotal from " + std::string(table) +
           " t where coalesce(t.flagexcluido, '0') = '0' and coalesce(t.flagcancelado, '0') = '0'"
           " and coalesce(t.flagquitado, '0') = '0' and t.pessoa_id = " + SqlText(pessoa_id);
}

// A note is released for receipt once the store opens a stock occurrence
// for it; a finished occurrence means the goods were received.
std::string SupplierNotesInReceiptSql(std::string_view pessoa_id, bool released) {
    return std::string(
               "select d.em_razaosocial, pl.nome nome_empresa, d.pessoa_destinatario_id, d.vl_doc,"
               " date(d.dt_doc) data_emissao, d.num_doc, d.obs, d.flagprocessado, d.flagconciliacaopedido,"
               " (select max(f.datavencimento) from documentonferecebidofatura f"
               " where f.documentonferecebido_id = d.documentonferecebido_id) datavencimento,"
               " d.ind_oper, d.desc_nat_op"
               " from documentonferecebido d left join pessoa pl on (pl.pessoa_id = d.pessoa_destinatario_id)"
               " where coalesce(d.flagprocessado, '0') = '0' and coalesce(d.flagexcluido, '0') = '0'"
               " and d.ind_oper = '1' and d.pessoa_emitente_id = ") +
           SqlText(pessoa_id) + (released ? " and exists" : " and not exists") +
           " (select 1 from ocorrenciaproduto op where op.tabela_id = d.documentonferecebido_id"
           " and op.tabela = 'documentonferecebido' and coalesce(op.flagexcluido, '0') = '0'" +
           (released ? " and coalesce(op.flagfinalizada, '0') = '0'" : "") + ") order by d.dt_doc";
}

}  // namespace zelto::jobs
