#include "services/jobs/catalogue_sql.h"

#include "data/dataset/sql_literals.h"
#include "data/json/envelope.h"
#include "data/session/query.h"

namespace zelto::jobs {

namespace {

// The members every product answer of the app starts with. A product without
// a picture gets "semimagem" (the app shows its placeholder) and no address.
constexpr std::string_view kProductColumns =
    "select DISTINCT p.produto_id, coalesce(p.imagem_id,'semimagem') imagem_id,"
    " CONCAT('../public/img/', p.imagem_id, '.jpg') urlimg, c.hierarquia_nome, m.nome marca_nome,"
    " coalesce(p.eancomercial,p.codigo) codigo_ean, p.tpreco01 precofinal, p.categoria_id, p.datacadastro,"
    " p.dataalterado, 0.0000 quantidade_informada";

// The product queries read a product with its category, brand, suppliers and
// the stock rows of the products that have suppliers; deleted products never
// reach the app.
constexpr std::string_view kProductSource =
    " from produto p left join categoria c on (c.categoria_id = p.categoria_id)"
    " left join marca m on (m.marca_id = p.marca_id)"
    " left join produtopessoa pp on (pp.produto_id = p.produto_id)"
    " left join produtoestoque pe on (pe.produto_id = pp.produto_id)";

constexpr std::string_view kProductAlive = " where coalesce(p.flagexcluido,'0')='0'";

std::string ProductQuery(std::string_view extra_columns, std::string_view extra_source) {
    std::string sql(kProductColumns);
    sql += extra_columns;
    sql += kProductSource;
    sql += extra_source;
    sql += kProductAlive;
    return sql;
}

// The search's columns after the shared ones; `codigo` is the text of
// produto_codigo.
std::string SearchColumns(std::string_view codigo) {
    return ", " + std::string(codigo) +
           " produto_codigo, p.nome produto_nome, nc.codigo ncm_codigo, nc.nome ncm_nome, p.localizacao_id,"
           " pe.quantidade estoqueatual";
}

constexpr std::string_view kNcmSource = " left join ncm nc on (nc.ncm_id = p.ncm_id)";

}  // namespace

std::string CatalogueEnvelope(const std::string& sql, std::string_view name, bool with_status) {
    DataSet rows;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(rows, sql, connection.get());
    }
    return DataSetToJsonText(rows, name, with_status, "", true, false);
}

std::string WarehouseSql(std::string_view armazem_id) {
    return "select a.empresa_id, a.estoque_id, a.unidadenegocio_id from armazem a where a.armazem_id = " +
           SqlQuoted(armazem_id);
}

// The stock condition compares the stock even when the warehouse names none
// (then only stock rows without a stock match), while the current stock
// counts every stock of the company in that case. The app's list shows the
// name cut to 25 characters and always marked with "..." (the session's
// single-byte character set makes LEFT count characters, never bytes of a
// UTF-8 form); the whole name comes beside it.
std::string AppProductListSql(const Warehouse& warehouse, std::string_view subtree) {
    const std::string empresa = SqlQuoted(warehouse.empresa_id);
    const std::string estoque = SqlQuoted(warehouse.estoque_id);
    std::string current = "coalesce((select sum(s.quantidade) from produtoestoque s where s.produto_id = p.produto_id"
                          " and s.empresa_id = " + empresa;
    if (!warehouse.estoque_id.empty()) current += " and s.estoque_id = " + estoque;
    current += "), 0.00)";

    std::string sql = ProductQuery(", p.codigo produto_codigo, CONCAT(LEFT(p.nome, 25), '...') produto_nome,"
                                   " p.nome produto_nome_completo, " + current +
                                       " estoqueatual, 0.0000 quantidadeestoque",
                                   "");
    sql += " and exists (select 1 from produtoestoque x where x.produto_id = p.produto_id and x.empresa_id = " +
           empresa + " and x.estoque_id = " + estoque + " and x.quantidade >= 1)";
    if (!warehouse.unidadenegocio_id.empty())
        sql += " and p.unidadenegocio_id = " + SqlQuoted(warehouse.unidadenegocio_id);
    if (!subtree.empty()) sql += " and p.categoria_id in " + std::string(subtree);
    sql += " group by p.produto_id order by produto_nome_completo";
    return sql;
}

std::string AppProductSql(std::string_view produto_id) {
    return ProductQuery(", p.codigo, p.nome, p.localizacao_id, p.marca_id, p.aplicacao, p.observacao,"
                        " p.eancomercial, p.eantributavel, p.tpreco01, p.fornecedor_pessoa_id,"
                        " p.grupotributarioproduto_id, p.unidademedida_id, p.ncm_id, pe.quantidade estoqueatual",
                        "") +
           " and p.produto_id = " + SqlQuoted(produto_id) + " order by p.nome";
}

std::string ProductSearchSql(std::string_view text, std::string_view subtree) {
    const std::string pattern = SqlQuoted("%" + std::string(text) + "%");
    std::string sql = ProductQuery(SearchColumns("p.codigo"), kNcmSource);
    sql += " and (p.codigo like " + pattern + " or p.nome like " + pattern + " or p.eancomercial like " + pattern +
           " or p.eantributavel like " + pattern + ")";
    if (!subtree.empty()) sql += " and p.categoria_id in " + std::string(subtree);
    sql += " group by p.produto_id order by produto_nome";
    return sql;
}

// LIKE without the surrounding wildcards: a range on each code's index, and
// the same comparison as the search inside the codes (the case is ignored,
// trailing blanks count, "%" and "_" are wildcards), so whatever it finds the
// search inside would find too.
std::string ProductCodeSearchSql(std::string_view text, std::string_view subtree) {
    const std::string code = SqlQuoted(text);
    std::string sql = ProductQuery(SearchColumns("p.codigo"), kNcmSource);
    sql += " and (p.codigo like " + code + " or p.eancomercial like " + code + " or p.eantributavel like " + code +
           ")";
    if (!subtree.empty()) sql += " and p.categoria_id in " + std::string(subtree);
    sql += " group by p.produto_id order by produto_nome";
    return sql;
}

std::string PackagingProductIdSql(std::string_view text) {
    const std::string code = SqlQuoted(text);
    return "select u.produto_id from produtounidademedida u where u.codigo = " + code +
           " or u.eancomercial = " + code + " limit 1";
}

std::string PackagingProductSql(std::string_view produto_id, std::string_view text) {
    const std::string codigo = "CONCAT('Produto Un.Med. [', " + SqlQuoted(text) + ", '-', p.codigo, ']')";
    return ProductQuery(SearchColumns(codigo), kNcmSource) + " and p.produto_id = " + SqlQuoted(produto_id) +
           " group by p.produto_id order by produto_nome";
}

std::string TokenCompanySql(std::string_view token) {
    return "select u.empresa_id from usuariosessaotoken k left join usuario u on (u.usuario_id = k.usuario_id)"
           " where k.usuariosessaotoken_id = " + SqlQuoted(token);
}

// Each product's change rows of the week are numbered newest first, so the
// answer carries the price that holds now rather than whichever row of the
// group the server would pick; the member that carries the time keeps the
// name the app reads, "MAX(h.datahora)".
std::string WeekPriceChangesSql(std::string_view empresa_id) {
    constexpr std::string_view kSunday = "DATE_ADD(CURDATE(), INTERVAL (MOD(DAYOFWEEK(CURDATE())-1, 7)*-1) DAY)";
    std::string changes =
        "select h.produto_id, h.datahora, h.preco, row_number() over (partition by h.produto_id"
        " order by h.datahora desc, h.historicoprecoproduto_id desc) newest"
        " from historicoprecoproduto h left join tabelapreco t on (t.tabelapreco_id = h.tabelapreco_id)"
        " left join empresa e on (e.tabelapreco_id = t.tabelapreco_id)"
        " where h.datahora >= " + std::string(kSunday) +
        " and h.datahora < DATE_ADD(" + std::string(kSunday) + ", INTERVAL 7 DAY) and h.preco > 0";
    if (!empresa_id.empty()) changes += " and e.empresa_id = " + SqlQuoted(empresa_id);
    return "select w.produto_id, w.datahora `MAX(h.datahora)`, w.preco precofinal, p.nome produto_nome,"
           " p.codigo produto_codigo, c.hierarquia_nome, coalesce(p.imagem_id,'semimagem') imagem_id"
           " from (" + changes + ") w inner join produto p on (p.produto_id = w.produto_id)"
           " left join categoria c on (c.categoria_id = p.categoria_id)"
           " where w.newest = 1 order by 2 desc";
}

namespace {

constexpr std::string_view kCategoryColumns =
    "select c.categoria_id, c.codigo categoria_codigo, c.nome, c.parent_id, c.hierarquia_codigo";
constexpr std::string_view kAliveCategories = " from categoria c where coalesce(c.flagexcluido,'0')='0'";

}  // namespace

std::string CategoryMenuSql(bool top_level, std::string_view subtree) {
    std::string sql(kCategoryColumns);
    sql += ", c.hierarquia_nome";
    sql += kAliveCategories;
    if (top_level)
        sql += " and c.parent_id is null";
    else if (!subtree.empty())
        sql += " and c.parent_id in " + std::string(subtree);
    sql += " order by c.nome";
    return sql;
}

std::string CategoriesSql() {
    return std::string(kCategoryColumns) + std::string(kAliveCategories) + " order by c.hierarquia_codigo";
}

std::string StockByCompanySql(std::string_view empresa_id) {
    return "select est.produto_id, p.codigo produto_codigo, sum(est.quantidade) quantidade from produtoestoque est"
           " inner join produto p on (p.produto_id = est.produto_id)"
           " inner join empresa e on (e.empresa_id = est.empresa_id)"
           " where est.empresa_id = " + SqlQuoted(empresa_id) +
           " and est.estoque_id = coalesce(e.estoque_id, '') group by est.produto_id";
}

// A product's price in a table is that of the table's newest live row for the
// product (by its change time, else its creation; ties to the lower id), else
// the product's own main price: the stored function getPreco's rule, read
// here in one pass over the rows instead of one function call per row. The
// rows are ordered live first, so a product whose rows are all deleted takes
// a null from the first and falls back to the product's price. Table by
// table, then product by product, so the list keeps its order whatever plan
// the server picks.
std::string ProductPricesSql() {
    constexpr std::string_view kLive = "coalesce(pp.flagexcluido,'0')='0'";
    return "select pp.produtotabelapreco_id, p.produto_id, p.codigo produto_codigo, t.nome,"
           " truncate(coalesce(first_value(case when " + std::string(kLive) + " then pp.precofinal end)"
           " over (partition by pp.produto_id, pp.tabelapreco_id order by " + std::string(kLive) + " desc,"
           " coalesce(pp.dataalterado, pp.datacadastro) desc, pp.produtotabelapreco_id), p.tpreco01),2) preco"
           " from produto p inner join produtotabelapreco pp on (pp.produto_id = p.produto_id)"
           " inner join tabelapreco t on (t.tabelapreco_id = pp.tabelapreco_id)"
           " where coalesce(p.flagexcluido,'0')='0' and coalesce(t.flagexcluido,'0')='0'"
           " order by pp.tabelapreco_id, p.produto_id, pp.produtotabelapreco_id";
}

std::string ProductImagesSql() {
    return "select pi.produto_id, p.codigo produto_codigo,"
           " CONCAT_WS('', 'zelto/public/img/', pi.imagem_id, '.jpg') imagem,"
           " CONCAT_WS('', 'zelto/public/thumb/', pi.imagem_id, '.jpg') thumbnail"
           " from produtoimagem pi inner join produto p on (p.produto_id = pi.produto_id)";
}

}  // namespace zelto::jobs
