/*
 * Builds the SQL texts of the stock-count and occurrence routes, quoting every outside id with
 * SqlQuoted and every date with SqlDateMidnight. The count-processing statements depend on each
 * other: ApplyStockAtFinishSql joins the temporary table that CreateStockAtFinishSql makes, so
 * both must run on one connection, after kDropStockAtFinishSql has cleared any earlier copy. The
 * four list builders share one filter helper, so occurrence and purchase-order lists filter the
 * same way. The remaining builders each read one occurrence, product location or company stock.
 */
#include "services/core/stock_counts_sql.h"

#include <utility>

#include "data/dataset/sql_literals.h"

namespace zelto::core {

namespace {

// The names the occurrence page shows for each purpose; any other value
// reads "Não informado".
constexpr std::pair<const char*, const char*> kPurposeNames[] = {
    {"0", "Bônus de recebimento"},     {"1", "Devolução de vendas"},      {"2", "Pedido de mercadoria"},
    {"3", "Retirada de mercadoria RMA"}, {"4", "Contagem de estoque"},      {"5", "Transferência"},
    {"6", "Baixa para uso consumo"},   {"7", "Auditoria de estoque"},     {"20", "Romaneio de Entrega"},
};

// The optional filters of the lists: an empty id or company and a zero date
// add nothing.
std::string ListFilters(std::string_view id_column, DateTime date, std::string_view id, std::string_view empresa_id) {
    std::string sql;
    // Each filter begins with "and", so every caller ends its text with a where test that is
    // already true or already needed, such as "(1=1)" or the flagfaturado test. With an id and an
    // empty company and date, only the id test is added.
    if (!id.empty()) sql += "   and op." + std::string(id_column) + " = " + SqlQuoted(id);
    if (!empresa_id.empty()) sql += "   and op.empresa_id = " + SqlQuoted(empresa_id);
    // Only a positive day count filters, so a zero or negative date adds no test; a given date
    // keeps rows created from midnight of that day.
    if (date.Days() > 0) sql += "   and op.datacadastro >= " + SqlDateMidnight(date);
    return sql;
}

}  // namespace

std::string OccurrenceSql(std::string_view id) {
    return "Select * from ocorrenciaproduto where ocorrenciaproduto_id = " + SqlQuoted(id);
}

std::string LockOccurrenceSql(std::string_view id) { return OccurrenceSql(id) + " for update"; }

std::string CreateStockAtFinishSql(std::string_view id, bool daily_position) {
    std::string sql =
        "create temporary table tmp_ocorrencia_estoque (primary key (ocorrenciaprodutoitem_id)) "
        "select oi.ocorrenciaprodutoitem_id, oi.produto_id, e.estoque_id, e.empresa_id, oi.quantidadeestoque, ";
    // Without daily_position the quantity is a signed sum: flag 'E' adds and any other flag
    // subtracts, so movements E 10, E 4 and S 3 give 11. With daily_position each item takes the
    // quantity already held in tmp_estoque_dia.
    sql += daily_position ? "el.quantidade qtde" : "sum(el.quantidade * (if(el.flagentradasaida='E',1,-1))) qtde";
    sql +=
        "   from ocorrenciaprodutoitem oi"
        "  inner join ocorrenciaproduto o on (o.ocorrenciaproduto_id = oi.ocorrenciaproduto_id)"
        "  inner join empresa e on (o.empresa_id = e.empresa_id)";
    // tmp_estoque_dia is not created here; it must already exist on the same connection when
    // daily_position is set.
    sql += daily_position ? "  inner join tmp_estoque_dia el" : "  inner join estoquelancamento el";
    // The inner join drops items that have no movement for the company's stock, so they get no row
    // in the temporary table.
    sql +=
        " on (el.produto_id = oi.produto_id and el.estoque_id = e.estoque_id and el.empresa_id = e.empresa_id)"
        "  where o.ocorrenciaproduto_id = " +
        SqlQuoted(id);
    // The cutoff is strict: a movement stamped exactly at datafinalizada is left out of the sum.
    if (!daily_position) sql += "    and el.datahora < o.datafinalizada";
    sql += "  group by oi.ocorrenciaprodutoitem_id, oi.produto_id, e.estoque_id, e.empresa_id";
    return sql;
}

std::string ApplyStockAtFinishSql(std::string_view id) {
    return "update ocorrenciaprodutoitem oi"
           "  inner join tmp_ocorrencia_estoque t on (t.ocorrenciaprodutoitem_id = oi.ocorrenciaprodutoitem_id)"
           "    set oi.quantidadeestoque = t.qtde"
           "  where oi.ocorrenciaproduto_id = " +
           SqlQuoted(id);
}

std::string MarkProcessedSql(std::string_view id, std::string_view usuario_id, std::string_view recount_id) {
    std::string sql = "update ocorrenciaproduto    set dataprocessada = now(),        flagprocessada = '1',";
    // An empty recount id leaves tabela and tabela_id unchanged; the trailing comma lets the user
    // column follow in either case.
    if (!recount_id.empty())
        sql += "        tabela = 'ocorrenciaproduto',        tabela_id = " + SqlQuoted(recount_id) + ",";
    sql += "        processada_usuario_id = " + SqlQuoted(usuario_id) +
           "  where ocorrenciaproduto_id = " + SqlQuoted(id) + "    and coalesce(flagprocessada,'0') <> '1'";
    return sql;
}

std::string StampRecountSql(std::string_view recount_id) {
    return "update ocorrenciaproduto o    set o.datacadastro = now()  where o.ocorrenciaproduto_id = " +
           SqlQuoted(recount_id);
}

std::string CopyDivergentItemsSql(std::string_view id, std::string_view recount_id) {
    // Each copy gets a fresh uuid() id and flagcoletor '0'. The old counted quantity moves into
    // quantidade, and quantidadeinformada starts null. Under SQL's `<>`, an item whose counted or
    // stock quantity is null is not copied.
    return "insert into ocorrenciaprodutoitem (ocorrenciaprodutoitem_id, ocorrenciaproduto_id, produto_id, codigo,"
           " nome, flagcoletor, numero_item, complemento, obsitem, quantidadeestoque, quantidade,"
           " quantidadeinformada)"
           " select uuid(), " +
           SqlQuoted(recount_id) +
           ", produto_id, codigo, nome, '0', numero_item, complemento, obsitem, quantidadeestoque,"
           " quantidadeinformada, null"
           "   from ocorrenciaprodutoitem"
           "  where ocorrenciaproduto_id = " +
           SqlQuoted(id) + "    and quantidadeinformada <> quantidadeestoque";
}

std::string OccurrenceItemsSql(std::string_view id) {
    return "select * from ocorrenciaprodutoitem where ocorrenciaproduto_id = " + SqlQuoted(id);
}

std::string StockTimesSql(std::string_view id) {
    // Three scalar subqueries give one row; each column is null when its table has no matching
    // row.
    return "select (select o.datafinalizada from ocorrenciaproduto o where o.ocorrenciaproduto_id = " +
           SqlQuoted(id) +
           ") datafinalizada,"
           " (select max(p.datahora) from estoqueprocessamento p) data_proc,"
           " (select max(l.datahora) from estoquelancamento l where l.datahora < now()) data_est";
}

std::string OccurrenceListSql(DateTime date, std::string_view id, std::string_view empresa_id) {
    // "(1=1)" gives ListFilters a where clause to extend with its "and" tests.
    return "select op.*   from ocorrenciaproduto op  where (1=1) " +
           ListFilters("ocorrenciaproduto_id", date, id, empresa_id);
}

std::string OccurrenceItemListSql(DateTime date, std::string_view id, std::string_view empresa_id) {
    return "select opi.*   from ocorrenciaprodutoitem opi"
           "  inner join ocorrenciaproduto op on (op.ocorrenciaproduto_id = opi.ocorrenciaproduto_id)"
           "  where (1=1) " +
           ListFilters("ocorrenciaproduto_id", date, id, empresa_id);
}

std::string PurchaseOrderListSql(DateTime date, std::string_view id, std::string_view empresa_id) {
    // A null flagfaturado reads as 0, so orders never flagged count as not invoiced.
    return "select op.*   from pedidoentrada op  where coalesce(op.flagfaturado,0)=0 " +
           ListFilters("pedidoentrada_id", date, id, empresa_id);
}

std::string PurchaseOrderItemListSql(DateTime date, std::string_view id, std::string_view empresa_id) {
    return "select opi.*   from pedidoentradaproduto opi"
           "  inner join pedidoentrada op on (op.pedidoentrada_id = opi.pedidoentrada_id)"
           "  where coalesce(op.flagfaturado,0)=0 " +
           ListFilters("pedidoentrada_id", date, id, empresa_id);
}

std::string OccurrencePageHeaderSql(std::string_view id) {
    std::string sql = "select o.*, case o.flagfinalidade";
    // One "when" per kPurposeNames entry, compared as quoted text: flagfinalidade '4' reads
    // "Contagem de estoque" and '20' reads "Romaneio de Entrega".
    for (const auto& [value, name] : kPurposeNames)
        sql += " when " + SqlQuoted(value) + " then " + SqlQuoted(name);
    sql += " else 'Não informado' end nome_finalidade, p.nome pessoa_nome, p.codigo pessoa_codigo"
           "   from ocorrenciaproduto o"
           "  inner join empresa e on (e.empresa_id = o.empresa_id)"
           "   left join pessoa p on (p.pessoa_id = o.pessoa_id)"
           "  where coalesce(o.flagexcluido,0) <>1"
           "    and o.ocorrenciaproduto_id = " +
           SqlQuoted(id);
    return sql;
}

std::string OccurrencePageItemsSql(std::string_view id) {
    return "select i.*, p.codigo produto_codigo, p.nome produto_nome   from ocorrenciaprodutoitem i"
           "  inner join produto p on (p.produto_id = i.produto_id)"
           "  where i.ocorrenciaproduto_id = " +
           SqlQuoted(id) + "  order by p.nome";
}

std::string OccurrenceInvoiceKeySql(std::string_view id) {
    // The chain runs from the occurrence's tabela_id to the order's exit movements and their
    // notes. Only notes whose codigoretorno is '100' count, and several such notes give several
    // rows.
    return "select n.chv_nfe   from documentonfe n"
           "  inner join documentonfemovimento dm on (dm.documentonfe_id = n.documentonfe_id)"
           "  inner join pedidomovimentosaida pm on (pm.movimentosaida_id = dm.movimentosaida_id)"
           "  inner join ocorrenciaproduto o on (o.tabela_id = pm.pedido_id)"
           "  where o.ocorrenciaproduto_id = " +
           SqlQuoted(id) + "    and n.codigoretorno = '100'";
}

std::string ProductsByLocationSql(std::string_view localizacao_id) {
    // A null flagexcluido reads as 0, so only products flagged deleted are left out.
    return "select * from produto p  where p.localizacao_id = " + SqlQuoted(localizacao_id) +
           "   and coalesce(p.flagexcluido,0)=0 ";
}

std::string ProductStockSql(std::string_view empresa_id, std::string_view estoque_id) {
    return "select *   from produtoestoque  where empresa_id = " + SqlQuoted(empresa_id) +
           "   and estoque_id = " + SqlQuoted(estoque_id);
}

}  // namespace zelto::core
