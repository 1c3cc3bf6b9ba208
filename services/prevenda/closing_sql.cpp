/*
 * Builds the SQL of the pre-sale's closing, its order copy, its receipt and its print request,
 * each by appending SqlQuoted values to a fixed statement, so callers only run the returned text.
 * The order lookups match pedido by the pre-sale's own id.
 */
#include "services/prevenda/closing_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::prevenda {

std::string ClosePreSaleSql(std::string_view prevenda_id) {
    return "update prevenda set flagpermitefaturar = '1' where prevenda_id = " + SqlQuoted(prevenda_id);
}

std::string CompanyCostStructureSql(std::string_view empresa_id) {
    return "select e.estruturacusto_id from empresa e where e.empresa_id = " + SqlQuoted(empresa_id);
}

std::string OrderSourceItemsSql(std::string_view prevenda_id) {
    return "select p.* from prevendaproduto p where p.prevenda_id= " + SqlQuoted(prevenda_id);
}

// Matches on pedido_id itself: an order copied from this pre-sale carries the pre-sale's id as its
// own id.
std::string OrderOfPreSaleSql(std::string_view prevenda_id) {
    return "select p.pedido_id, p.numero from pedido p where p.pedido_id = " + SqlQuoted(prevenda_id);
}

// The false condition 1<>1 returns no rows but keeps every column of pedido, so a new order row
// can be appended with the table's full layout.
std::string EmptyOrderSql() { return "select p.* from pedido p where 1<>1"; }

std::string EmptyOrderItemsSql() { return "select p.* from pedidoproduto p where 1<>1"; }

// The left join keeps a product that has no tax group, with csticms_id and ecf_cfop_id null; an
// unknown produto_id yields no row at all.
std::string OrderItemProductSql(std::string_view produto_id, std::string_view estruturacusto_id) {
    return "select p.produto_id, p.codigo, p.nome, p.unidademedida_id, p.grupotributarioproduto_id, p.ncm_id,"
           " p.cesticms_id, p.grupoprodutopiscofins_id, p.grupotributarioprodutoipi_id, g.csticms_id, g.ecf_cfop_id,"
           " getPrecoCustoCMV(p.produto_id, " +
           SqlQuoted(estruturacusto_id) +
           ") custo from produto p"
           " left join grupotributarioproduto g on (g.grupotributarioproduto_id = p.grupotributarioproduto_id)"
           " where p.produto_id = " +
           SqlQuoted(produto_id);
}

std::string DeleteOrderItemsSql(std::string_view pedido_id) {
    return "delete from pedidoproduto where pedido_id = " + SqlQuoted(pedido_id);
}

std::string ReceiptHeaderSql(std::string_view prevenda_id) {
    return "select p.* from prevenda p where prevenda_id = " + SqlQuoted(prevenda_id);
}

std::string ReceiptItemsSql(std::string_view prevenda_id) {
    // Left join: an item whose product row is missing still appears, with produto_codigo null.
    return "select p.*, pr.codigo produto_codigo from prevendaproduto p"
           " left join produto pr on (pr.produto_id = p.produto_id) where p.prevenda_id = " +
           SqlQuoted(prevenda_id) + " order by p.nomeproduto ";
}

std::string ReceiptCompanySql(std::string_view empresa_id) {
    return "select * from empresa e where e.empresa_id = " + SqlQuoted(empresa_id);
}

std::string PreSaleIdSql(std::string_view prevenda_id) {
    return "select p.prevenda_id from prevenda p where p.prevenda_id = " + SqlQuoted(prevenda_id);
}

std::string PreSalePrintRequestSql(std::string_view prevenda_id) {
    // datarequisicao takes the database server's clock through now(), not the service's clock.
    return "insert into filaimpressaodocumento(documento, id, datarequisicao) values ('prevenda', " +
           SqlQuoted(prevenda_id) + ", now())";
}

}  // namespace zelto::prevenda
