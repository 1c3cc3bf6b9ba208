/*
 * Builds the SQL text for the waiter app's order work as plain strings, passing outside values
 * through SqlQuoted and amounts through SqlMoney. The open-order lookups reuse OpenOrdersSql,
 * which puts the open-order tests before a caller's filter. Closing a table runs CloseOrderSql,
 * LineFeesSql, the two pre-sale deletes and then the two pre-sale inserts, in that order.
 */
#include "services/restaurante/orders_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::restaurante {

// The column name is spliced in unquoted, so it must be a fixed name such as numeromesa; only the
// number is quoted. A null column reads as '0', so asking for number 0 would also find orders with
// no number.
std::string OpenOrdersOfSql(std::string_view column, std::string_view number) {
    return OpenOrdersSql("   and coalesce(" + std::string(column) + ", '0')= " + SqlQuoted(number));
}

std::string OpenOrderSql(std::string_view pedido_id) { return OpenOrdersSql("and p.pedido_id = " + SqlQuoted(pedido_id)); }

// With tax_groups the product is left-joined to grupotributarioproduto, so a product with no group
// still gives its row, with nulls in the g columns. Cost and price come from database functions
// given the cost structure, and the price table and company.
std::string ItemProductSql(std::string_view produto_id, std::string_view estruturacusto_id,
                           std::string_view tabelapreco_id, std::string_view empresa_id, bool tax_groups) {
    std::string sql = "select p.produto_id, p.codigo, p.nome, p.unidademedida_id,";
    if (tax_groups)
        sql += "p.grupotributarioproduto_id, g.csticms_id, g.ecf_cfop_id, p.ncm_id, p.cesticms_id,"
               " p.grupoprodutopiscofins_id, p.grupoprodutopiscofins_id, p.grupotributarioprodutoipi_id,";
    sql += " getPrecoCustoCMV(p.produto_id, " + SqlQuoted(estruturacusto_id) + ") custo,";
    sql += " getPrecoEmpresa(p.produto_id, " + SqlQuoted(tabelapreco_id) + ", " + SqlQuoted(empresa_id) +
           ") preco from produto p";
    if (tax_groups)
        sql += " left join grupotributarioproduto g on (g.grupotributarioproduto_id = p.grupotributarioproduto_id)";
    sql += " where p.produto_id = " + SqlQuoted(produto_id);
    return sql;
}

// max over no lines still yields one row whose numeroitem is null, so an order without items gives
// null rather than no row.
std::string HighestItemNumberSql(std::string_view pedido_id) {
    return "select max(numeroitem) numeroitem from pedidoproduto pp where pp.pedido_id = " + SqlQuoted(pedido_id);
}

std::string RaiseOrderTotalsSql(std::string_view pedido_id, Money added) {
    const std::string amount = SqlMoney(added);
    return "update pedido set valortotalprodutos = coalesce(valortotal, 0) + " + amount +
           ", valortotal = coalesce(valortotal, 0) + " + amount + ", dataalterado = now() where pedido_id = " +
           SqlQuoted(pedido_id);
}

std::string PrintRequestSql(std::string_view documento, std::string_view id) {
    return "insert into filaimpressaodocumento(documento, id, datarequisicao) values (" + SqlQuoted(documento) + ", " +
           SqlQuoted(id) + ", now())";
}

// The inner join means an order with no payment rows gives no row at all. valoraberto is
// valortotal less the summed payments, e.g. 80.00 with payments of 50.00 and 20.00 gives 10.00.
std::string PaymentTotalsSql(std::string_view pedido_id) {
    return "select p.pedido_id, p.valortotal, coalesce(sum(pp.valor),0.00) valorpagamento,"
           " p.valortotal - coalesce(sum(pp.valor),0.00) valoraberto from pedido p"
           " inner join pedidopagamento pp on (pp.pedido_id = p.pedido_id) where p.pedido_id = " +
           SqlQuoted(pedido_id) + " group by p.pedido_id ";
}

std::string CloseOrderSql(std::string_view pedido_id, Money fee, Money total) {
    return "update pedido set flagmesafechada = '1', valoroutrasdespesas = " + SqlMoney(fee) + "," +
           " valortotal = " + SqlMoney(total) + " where pedido_id = " + SqlQuoted(pedido_id);
}

// share is a fraction, not a percent: 0.10 on a line whose valortotalproduto is 25.00 writes
// round(2.5, 2) = 2.50.
std::string LineFeesSql(std::string_view pedido_id, Money share) {
    return "update pedidoproduto set valoroutrasdespesas = round((valortotalproduto * (" + SqlMoney(share) + ")),2)" +
           " where pedido_id = " + SqlQuoted(pedido_id);
}

// The pre-sale is keyed by the order's own id, since PreSaleSql copies pedido_id into prevenda_id;
// deleting first keeps a repeated close from leaving two copies.
std::string DeletePreSaleSql(std::string_view pedido_id) {
    return "delete from prevenda where prevenda_id = " + SqlQuoted(pedido_id);
}

std::string DeletePreSaleLinesSql(std::string_view pedido_id) {
    return "delete from prevendaproduto where prevenda_id = " + SqlQuoted(pedido_id);
}

// Copies one pedido row as prevenda: the service fee goes to valoracrescimo, the products total to
// valorsubtotal, both flags start '0', and a missing customer name becomes 'MESA ' plus the table
// number.
std::string PreSaleSql(std::string_view pedido_id) {
    return "INSERT into prevenda (prevenda_id, empresa_id, pessoa_id, numero, vendedor_pessoa_id, usuario_id, datahora,"
           " valoracrescimo, valortotal, flagcancelado, flagprocessado, data, valorsubtotal, cpf, nomepessoa)"
           " select p.pedido_id, p.empresa_id, p.pessoa_id, p.numero, p.vendedor_pessoa_id, p.usuario_id,"
           " p.datacadastro, p.valoroutrasdespesas, p.valortotal, '0', '0', p.data, p.valortotalprodutos,"
           " p.cpfcnpjpessoa, coalesce(p.nomepessoa, concat('MESA ', p.numeromesa)) from pedido p where pedido_id = " +
           SqlQuoted(pedido_id);
}

// Each group gets a fresh uuid(); lines of one product at one price merge, e.g. quantities 1 and 2
// at 5.00 give one row of 3 totalling 15.00. A null flagcancelado counts as not cancelled.
std::string PreSaleLinesSql(std::string_view pedido_id) {
    return "insert into prevendaproduto (prevendaproduto_id, prevenda_id, produto_id, quantidade, valorunitario,"
           " valortotal, codigoproduto, nomeproduto, valorunitariotabela)"
           " select uuid(), pp.pedido_id, pp.produto_id, sum(pp.quantidadetributaria), pp.valorunitariotributario,"
           " sum(pp.valortotal), pp.codigoproduto, pp.nomeproduto, pp.valortabelaoriginal from pedidoproduto pp"
           " where pp.pedido_id = " + SqlQuoted(pedido_id) + " and coalesce(pp.flagcancelado,'0') <> '1'"
           " group by pp.pedido_id, pp.produto_id, pp.valorunitariotributario, pp.codigoproduto, pp.nomeproduto,"
           " pp.valortabelaoriginal";
}

std::string PaymentConditionsSql() { return "select * from condicaopagamento pp where coalesce(flagexcluido,'0')='0'"; }

// The condition is never true, so the result has pedidoproduto's columns and no rows.
std::string EmptyOrderLinesSql() { return "select * from pedidoproduto pp where (1<>1)"; }

std::string CompanySql(std::string_view empresa_id) {
    return "select e.* from empresa e where e.empresa_id = " + SqlQuoted(empresa_id);
}

std::string SettingSql(std::string_view name) {
    return "select valor from configuracao c where c.nome = " + SqlQuoted(name);
}

// No row when the setting does not exist; coalesce only turns a null value into '0'.
std::string RequisitionModeSql() {
    return "select coalesce(valor,'0') valor from configuracao where nome = 'MOD_RESTAURANTE_REQUISICAO' ";
}

std::string ReceiptOrderSql(std::string_view pedido_id) {
    return "select p.* from pedido p where pedido_id = " + SqlQuoted(pedido_id);
}

std::string ReceiptLinesSql(std::string_view pedido_id) {
    return "select p.* from pedidoproduto p where pedido_id = " + SqlQuoted(pedido_id) + " order by p.nomeproduto ";
}

std::string ReceiptPaymentsSql(std::string_view pedido_id) {
    return "select p.* from pedidopagamento p where pedido_id = " + SqlQuoted(pedido_id) +
           " order by p.nomecondicaopagamento ";
}

}  // namespace zelto::restaurante
