// The category browser of the waiter app: a category's children, the
// breadcrumb up to the root, and the in-stock products below it.
#include "data/envelope.h"
#include "data/json_writer.h"
#include "data/query.h"
#include "data/record_helpers.h"
#include "data/sql_literals.h"
#include "services/restaurante/operations.h"
#include "util/text.h"

namespace zelto {

namespace {

// The breadcrumb holds at most the category and ten ancestors.
constexpr int kBreadcrumbSteps = 11;

// One element of "lista", "breadcrumb" or "produtos": the envelope of a
// dataset under the name "array", nulls as null ({} when it has no rows).
std::string ArrayEnvelope(DataSet& dataset) { return DataSetToJsonText(dataset, "array", false, "", true, false); }

// The fixed root row of a breadcrumb, at level -1.
void AppendRootRow(DataSet& crumbs, std::string_view name) {
    crumbs.Append();
    crumbs.FieldByName("categoria_id").SetString("home");
    crumbs.FieldByName("parent_id").SetString("home");
    crumbs.FieldByName("nome").SetString(name);
    crumbs.FieldByName("hierarquia_nivel").SetInt(-1);
    crumbs.Post();
}

// A category row of the upward walk, its values copied as they are (a null
// parent stays null); `mark` follows the name.
void AppendCategoryRow(DataSet& crumbs, DataSet& category, std::string_view mark) {
    crumbs.Append();
    for (const char* name : {"categoria_id", "parent_id", "nome", "hierarquia_nivel"})
        crumbs.FieldByName(name).Assign(category.FieldByName(name));
    if (!mark.empty()) crumbs.FieldByName("nome").SetString(category.FieldByName("nome").AsString() + std::string(mark));
    crumbs.Post();
}

std::string RootAnswer(Connection& connection) {
    DataSet list;
    OpenQuery(list,
              "select c.categoria_id, c.codigo categoria_codigo, c.nome, c.parent_id, c.hierarquia_codigo,"
              " hierarquia_nome from categoria c where coalesce(c.flagexcluido,'0')='0' and c.parent_id is null"
              " order by c.nome",
              &connection);
    std::string out;
    JsonWriter w(out);
    w.BeginObject().Key("categoria").BeginObject();
    w.Key("breadcrumb").BeginArray().BeginObject().Key("nome").String("Todas").EndObject().EndArray();
    w.Key("lista").BeginArray().Raw(ArrayEnvelope(list)).EndArray();
    w.EndObject();
    w.Key("success").Int(1).Key("message").String("Dados encontrados.");
    w.EndObject();
    return out;
}

// The breadcrumb of `id`, ordered by level then name (the fixed root row at
// level -1 first). A category below a top category that has no children of
// its own is marked with "*" after its name: the app shows its products.
void BuildBreadcrumb(DataSet& crumbs, std::string_view id, bool has_children, Connection& connection) {
    OpenQuery(crumbs,
              "select c.categoria_id, c.parent_id, c.nome, hierarquia_nivel from categoria c where c.categoria_id=" +
                  SqlQuoted(id),
              &connection);
    crumbs.First();
    const bool top_or_unknown = crumbs.IsEmpty() || crumbs.FieldByName("parent_id").AsString().empty();
    if (top_or_unknown) {
        AppendRootRow(crumbs, "CATEGORIAS");
    } else {
        crumbs.EmptyDataSet();
        AppendRootRow(crumbs, "CATAGORIAS");
        std::string current(id);
        for (int step = 0; step < kBreadcrumbSteps; ++step) {
            DataSet category;
            OpenQuery(category, "select c.* from categoria c where categoria_id = " + SqlQuoted(current),
                      &connection);
            // A lookup that finds nothing would find nothing again: the walk ends.
            if (category.RecordCount() != 1) break;
            category.First();
            AppendCategoryRow(crumbs, category, !has_children && current == id ? "*" : "");
            current = category.FieldByName("parent_id").AsString();
        }
    }
    crumbs.SetIndexFieldNames("hierarquia_nivel;nome");
}

}  // namespace

std::string GetCategoryNavigation(std::string_view categoria_id) {
    const std::string id(categoria_id);
    auto connection = NewDatabaseConnection();
    if (id.empty() || id == "undefined" || id == "home") return RootAnswer(*connection);

    DataSet children;
    OpenQuery(children, "select c.* from categoria c where c.parent_id = " + SqlQuoted(id), connection.get());
    const bool has_children = !children.IsEmpty();

    DataSet list;
    std::string list_sql =
        "select c.categoria_id, c.codigo categoria_codigo, c.nome, c.parent_id, c.hierarquia_codigo,"
        " hierarquia_nivel, hierarquia_nome from categoria c where coalesce(c.flagexcluido,'0')='0' ";
    if (!TrimView(id).empty())
        list_sql += " and (c.parent_id =" + SqlQuoted(id) + ")";
    else
        list_sql += " and (c.parent_id is null )";
    list_sql += "order by c.nome";
    OpenQuery(list, list_sql, connection.get());

    DataSet crumbs;
    BuildBreadcrumb(crumbs, id, has_children, *connection);

    // A category with children lists no products (an empty product dataset).
    std::string products = "{}";
    if (!has_children) {
        crumbs.Last();
        DataSet found;
        OpenQuery(found, BuildCategoryProductsSql(crumbs.FieldByName("categoria_id").AsString()), connection.get());
        products = ArrayEnvelope(found);
    }

    std::string out;
    JsonWriter w(out);
    w.BeginObject().Key("categoria").BeginObject();
    w.Key("lista").BeginArray().Raw(ArrayEnvelope(list)).EndArray();
    w.Key("breadcrumb").BeginArray().Raw(ArrayEnvelope(crumbs)).EndArray();
    w.Key("produtos").BeginArray().Raw(products).EndArray();
    w.EndObject();
    w.Key("success").Int(1).Key("message").String("Dados encontrados.");
    w.EndObject();
    return out;
}

std::string BuildCategoryProductsSql(std::string_view categoria_id) {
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
    if (!TrimView(categoria_id).empty()) sql += " and p.categoria_id in " + ChildIds("categoria", categoria_id);
    sql += " GROUP BY 1 ORDER BY produto_nome_completo";
    return sql;
}

}  // namespace zelto
