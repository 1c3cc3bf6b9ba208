// The employee app's categories: the menu the app walks down level by level,
// and the whole list.
#include "data/record_helpers.h"
#include "services/jobs/catalogue_sql.h"
#include "services/jobs/operations.h"
#include "util/text.h"

namespace zelto::jobs {

namespace {

constexpr std::string_view kCategoryColumns =
    "select c.categoria_id, c.codigo categoria_codigo, c.nome, c.parent_id, c.hierarquia_codigo";
constexpr std::string_view kAliveCategories = " from categoria c where coalesce(c.flagexcluido,'0')='0'";

// The categories that are not deleted: the top-level ones, or those whose
// parent lies in `subtree` (a ChildIds list), or with neither every one.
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

}  // namespace

// The app opens its menu with nothing or "undefined" (its unset value) and
// gets the top level; a category gives every category below it, at any
// depth; blanks alone give every category.
std::string GetCategoryMenu(std::string_view categoria_id) {
    const bool top_level = categoria_id.empty() || categoria_id == "undefined";
    const bool every = !top_level && TrimView(categoria_id).empty();
    const std::string subtree = top_level || every ? std::string() : ChildIds("categoria", categoria_id);
    return CatalogueEnvelope(CategoryMenuSql(top_level, subtree), "categoria", true);
}

// The app keeps the whole tree: parents come before their children.
std::string ListCategories() {
    return CatalogueEnvelope(std::string(kCategoryColumns) + std::string(kAliveCategories) +
                                 " order by c.hierarquia_codigo",
                             "categoria", false);
}

}  // namespace zelto::jobs
