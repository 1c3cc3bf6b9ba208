#include "services/prevenda/presale_reads_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/endpoint_kit/person_columns.h"
#include "services/prevenda/writes_sql.h"

namespace zelto::prevenda {

std::string TokenUserSql(std::string_view token) {
    return "select u.* from usuariosessaotoken s left join usuario u on (u.usuario_id = s.usuario_id)"
           " where usuariosessaotoken_id = " + SqlQuoted(token);
}

namespace {

// Not processed, cancelled or deleted (a null flag reads as '0'), written so
// that the index on the three flags finds the few open pre-sales among years
// of closed ones (a coalesce() around a column hides it from its index).
constexpr std::string_view kOpenPreSale =
    "(p.flagprocessado = '0' or p.flagprocessado is null) and (p.flagcancelado = '0' or p.flagcancelado is null)"
    " and (p.flagexcluido = '0' or p.flagexcluido is null)";

// The open pre-sales' query with `filter` ("and ...") before the ordering.
std::string OpenPreSalesWhereSql(std::string_view filter) {
    // The customer typed on the pre-sale wins over the registered person's
    // data; `cnpj` and `cpfcnpj` differ in which of the two they try first.
    std::string sql =
        "select p.prevenda_id, e.empresa_id, e.empresa_codigo, e.empresa_nome,"
        " coalesce(p.nomepessoa, c.nome) pessoa_nome,"
        " coalesce(coalesce(p.cpf, c.cpf), coalesce(p.cnpj, c.cnpj)) cnpj, p.datahora, p.numero, p.pessoa_id,"
        " p.nomepessoa, coalesce(coalesce(p.cpf, p.cnpj),coalesce(c.cpf, c.cnpj)) cpfcnpj,"
        " coalesce(p.telefone,c.telefonecontato) telefone, p.valortotal, u.nome operador, u.usuario_id,"
        " coalesce(p.flagprocessado,'0') flagprocessado, coalesce(p.flagpermitefaturar,'0') flagpermitefaturar"
        " from prevenda p left join empresa e on (e.empresa_id = p.empresa_id)"
        " left join pessoa c on (c.pessoa_id = p.pessoa_id)"
        " left join usuario u on (u.usuario_id = p.usuario_id)"
        " where " + std::string(kOpenPreSale);
    sql += filter;
    sql += " order by p.datahora ";
    return sql;
}

}  // namespace

std::string OpenPreSalesSql(std::string_view usuario_id) {
    return OpenPreSalesWhereSql(usuario_id.empty() ? std::string() : " and p.usuario_id = " + SqlQuoted(usuario_id));
}

std::string OpenPreSaleSql(std::string_view prevenda_id) {
    return OpenPreSalesWhereSql(" and p.prevenda_id = " + SqlQuoted(prevenda_id));
}

std::string OpenPreSaleItemsSql(std::string_view prevenda_id) {
    return "select p.prevenda_id, pp.prevendaproduto_id, pr.produto_id, pp.numeroitem, pp.quantidade,"
           " pp.valorunitario, pp.valortotal valortotalitem, pr.codigo, pr.nome, pr.imagem_url,"
           " pv.nome vendedor_nome, pv.codigo vendedor_codigo, a.nome animal_nome, a.codigo animal_codigo"
           " from prevenda p inner join prevendaproduto pp on (pp.prevenda_id = p.prevenda_id)"
           " inner join produto pr on (pp.produto_id = pr.produto_id)"
           " left join animal a on(a.animal_id = pp.animal_id)"
           " left join pessoa pv on(pv.pessoa_id = pp.vendedor_pessoa_id)"
           " where coalesce(p.flagcancelado,'0')= '0' and coalesce(p.flagexcluido, '0')= '0'"
           " and coalesce(p.flagprocessado, '0')= '0' and p.prevenda_id = " + SqlQuoted(prevenda_id);
}

std::string ProductSummarySearchSql(std::string_view busca) {
    const std::string text = SqlQuoted(busca);
    std::string pattern = "%";
    pattern += busca;
    pattern += '%';
    const std::string limit = std::to_string(kProductSearchLimit);
    // The summaries whose code or EAN is the text come through their indexes;
    // those whose name holds it from a walk of the name index alone (it holds
    // the key too), in name order and no further than the answer's length:
    // a condition that joined the three with OR read every summary's row in
    // name order instead. Ties of a name go by key, the name index's order.
    return "select pr.* from (select c.produtoresumo_id from produtoresumo c where c.codigo = " + text +
           " union select e.produtoresumo_id from produtoresumo e where e.codigoean = " + text +
           " union (select n.produtoresumo_id from produtoresumo n where n.nome like " + SqlQuoted(pattern) +
           " order by n.nome, n.produtoresumo_id limit " + limit + ")) m"
           " inner join produtoresumo pr on (pr.produtoresumo_id = m.produtoresumo_id)"
           " order by pr.nome, pr.produtoresumo_id limit " + limit + " ";
}

std::string ProductSummariesSql() {
    return "select p.produto_id, p.codigo, p.nome, concat('/zelto/public/img/',pr.imagem_id, '.jpg') imagem,"
           " c.nome categoria, tpreco01 preco, 0 estoque from produtoresumo p"
           " inner join produto pr on (pr.produto_id = p.produto_id)"
           " inner join categoria c on (c.categoria_id = pr.categoria_id)"
           " where coalesce(pr.flagtipoproduto,'00')='00' and coalesce(pr.flagexcluido,'0')='0'";
}

std::string PriceTablesSql() {
    return "select tabelapreco_id, codigo, nome from tabelapreco where coalesce(flagexcluido,'0')='0'"
           " order by codigo";
}

std::string CustomerLookupSql(std::string_view text) {
    const std::string v = SqlQuoted(text);
    return "select " + PersonColumns() +
           " from pessoa p left join cidade c on (p.cidade_id = c.cidade_id)"
           " where ((p.pessoa_id = " + v + ") or (p.telefonecontato = " + v + ") or (p.cpf = " + v +
           ") or (p.cnpj = " + v + ")) and coalesce(p.flagexcluido,'0') = '0'";
}

}  // namespace zelto::prevenda
