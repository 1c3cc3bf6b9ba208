// The employee app's categories: the menu the app walks down level by level,
// and the whole list.
#include "data/saver/record_helpers.h"
#include "services/jobs/catalogue_sql.h"
#include "services/jobs/operations.h"
#include "util/text.h"

namespace zelto::jobs {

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
    return CatalogueEnvelope(CategoriesSql(), "categoria", false);
}

}  // namespace zelto::jobs
