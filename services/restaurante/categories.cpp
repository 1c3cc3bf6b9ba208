// The category browser of the waiter app: a category's children, the
// breadcrumb up to the root, and the in-stock products below it.
#include "data/json/envelope.h"
#include "data/json/json_writer.h"
#include "data/saver/record_helpers.h"
#include "data/session/query.h"
#include "services/restaurante/operations.h"
#include "services/restaurante/reads_sql.h"
#include "util/text.h"

namespace zelto::restaurante {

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
    OpenQuery(list, TopCategoriesSql(), &connection);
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
    OpenQuery(crumbs, CategoryCrumbSql(id), &connection);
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
            OpenQuery(category, CategorySql(current), &connection);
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
    OpenQuery(children, ChildCategoriesSql(id), connection.get());
    const bool has_children = !children.IsEmpty();

    DataSet list;
    OpenQuery(list, CategoryListSql(id), connection.get());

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
    // The descendants are looked up only when a category is named.
    const bool every_category = TrimView(categoria_id).empty();
    return CategoryProductsSql(categoria_id, every_category ? std::string() : ChildIds("categoria", categoria_id));
}

}  // namespace zelto::restaurante
