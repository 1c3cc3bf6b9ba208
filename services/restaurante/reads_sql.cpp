/*
 * Builds the read-side SQL for the waiter app: the grids' open-order lists, the lines of one
 * order, the category browser and the product lists. Outside ids go through SqlQuoted, except the
 * line lookup, whose fixed text is built once into two static templates and filled per call with
 * the id in both slots.
 */
#include "services/restaurante/reads_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/restaurante/orders_sql.h"
#include "util/text.h"

namespace zelto::restaurante {

// Both variants end in 'where 1=1' so the open-order tests, which begin with ' and', can follow
// directly; the number test is a text comparison with null read as '0', so rows with no number or
// number '0' are left out.
std::string GridOrdersSql(bool tabs) {
    std::string sql =
        tabs ? "select pedido_id, numero, numeromesa, numerocomanda, flagmesafechada,'green' statusmesa,"
               " curdate() dataalterado, valortotal, nomepessoa, 'Garçom: Teste' nomevendedor from pedido where 1=1"
             : "select pedido_id, numero, numeromesa, flagmesafechada,'green' statusmesa, curdate() dataalterado,"
               " valortotal, nomepessoa, 'Garçom: Teste' nomevendedor from pedido where 1=1";
    sql += kOpenOrderTests;
    sql += tabs ? "and coalesce(numerocomanda, '0')> '0' " : "and coalesce(numeromesa, '0')> '0' ";
    return sql;
}

namespace {

// The lines' query up to the test of the number: `number_columns` are the
// number columns the rows carry, `number_column` the one the id is looked for in.
std::string OrderLinesHead(std::string_view number_columns, std::string_view number_column) {
    std::string sql = "select p.pedido_id, pp.pedidoproduto_id, pr.produto_id, p.numero, ";
    sql += number_columns;
    // Left joins keep an order with no lines: it yields one row whose line and product columns are
    // null.
    sql += ", p.flagmesafechada, p.valortotal valortotalpedido, pp.quantidadetributaria quantidade,"
           " pp.valorunitariofinal valorunitario, pp.valortotal valortotalitem, pr.codigo, pr.nome"
           " from pedido p left join pedidoproduto pp on (pp.pedido_id = p.pedido_id)"
           " left join produto pr on (pp.produto_id = pr.produto_id) where 1=1";
    sql += kOpenOrderTestsOnP;
    // The text stops after '= ' so the template's next piece supplies the first value; with the
    // closing pieces the test reads: number column equals id, or pedido_id equals id.
    sql += "and ((coalesce(";
    sql += number_column;
    sql += ", '0') = ";
    return sql;
}

}  // namespace

// The static templates are built on the first call only; the one id fills both slots, so it is
// matched both as a number and as an order id.
FilledStatement OrderLinesSql(bool tabs, std::string_view id) {
    static const StatementTemplate kTables{OrderLinesHead("p.numeromesa", "p.numeromesa"),
                                           ") or (p.pedido_id = ", "))"};
    static const StatementTemplate kTabs{OrderLinesHead("p.numeromesa, p.numerocomanda", "p.numerocomanda"),
                                         ") or (p.pedido_id = ", "))"};
    return FilledStatement(tabs ? kTabs : kTables, {id, id});
}

std::string TopCategoriesSql() {
    return "select c.categoria_id, c.codigo categoria_codigo, c.nome, c.parent_id, c.hierarquia_codigo,"
           " hierarquia_nome from categoria c where coalesce(c.flagexcluido,'0')='0' and c.parent_id is null"
           " order by c.nome";
}

std::string CategoryListSql(std::string_view parent_id) {
    std::string sql =
        "select c.categoria_id, c.codigo categoria_codigo, c.nome, c.parent_id, c.hierarquia_codigo,"
        " hierarquia_nivel, hierarquia_nome from categoria c where coalesce(c.flagexcluido,'0')='0' ";
    // A blank or all-space parent_id selects the top categories, which here also carry
    // hierarquia_nivel.
    if (!TrimView(parent_id).empty())
        sql += " and (c.parent_id =" + SqlQuoted(parent_id) + ")";
    else
        sql += " and (c.parent_id is null )";
    sql += "order by c.nome";
    return sql;
}

std::string ChildCategoriesSql(std::string_view parent_id) {
    return "select c.* from categoria c where c.parent_id = " + SqlQuoted(parent_id);
}

std::string CategoryCrumbSql(std::string_view categoria_id) {
    return "select c.categoria_id, c.parent_id, c.nome, hierarquia_nivel from categoria c where c.categoria_id=" +
           SqlQuoted(categoria_id);
}

std::string CategorySql(std::string_view categoria_id) {
    return "select c.* from categoria c where categoria_id = " + SqlQuoted(categoria_id);
}

std::string CategoryProductsSql(std::string_view categoria_id, std::string_view category_ids) {
    // DISTINCT and GROUP BY 1 keep one row per produto_id even when several produtopessoa or stock
    // rows join; pe.quantidade >= 1 drops products without a stock row, as a null quantity fails
    // it.
    std::string sql =
        "Select DISTINCT p.produto_id, coalesce(p.imagem_id,\"semimagem\") imagem_id, p.codigo produto_codigo,"
        " p.nome produto_nome, p.nome produto_nome_completo,"
        " CONCAT(\"../public/img/\", p.imagem_id, \".jpg\") urlimg, c.hierarquia_nome, m.nome marca_nome,"
        " coalesce(p.eancomercial,p.codigo) codigo_ean, p.tpreco01 precofinal, p.categoria_id, p.datacadastro,"
        " p.dataalterado, pe.quantidade estoqueatual, 0.0000 quantidade_informada, 0.0000 quantidadeestoque"
        " from produto p left join categoria c on (c.categoria_id = p.categoria_id)"
        " left join marca m on (m.marca_id = p.marca_id)"
        " left join produtopessoa pp on (pp.produto_id = p.produto_id)"
        " left join produtoestoque pe on (pe.produto_id = pp.produto_id)"
        " where coalesce(p.flagexcluido, \"0\" ) = \"0\" and pe.quantidade >=1"
        " and pp.produto_id = p.produto_id and pp.produto_id = pe.produto_id";
    // category_ids is appended verbatim after 'in', so it must already be a parenthesised, quoted
    // list; with a blank categoria_id it is ignored and every category is listed.
    if (!TrimView(categoria_id).empty()) sql += " and p.categoria_id in " + std::string(category_ids);
    sql += " GROUP BY 1 ORDER BY produto_nome_completo";
    return sql;
}

std::string CompaniesSql() {
    // flagexcluido is compared without coalesce, so a company whose flag is null is left out.
    return "select p.codigo, p.nome from empresa e inner join pessoa p on (e.pessoa_id = p.pessoa_id)"
           " where e.flagexcluido = '0' ";
}

std::string MenuProductsSql() {
    // concat gives null when imagem_id is null, so products without a picture get no imagem.
    return "select p.produto_id, p.codigo, p.nome, concat('/zelto/public/img/',p.imagem_id, '.jpg') imagem,"
           " c.nome categoria, tpreco01 preco, testoque01 estoque from produto p"
           " left join categoria c on (c.categoria_id = p.categoria_id)"
           " where coalesce(p.flagexcluido,0)=0 order by c.nome, p.nome";
}

}  // namespace zelto::restaurante
