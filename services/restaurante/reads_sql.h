// The statements behind the waiter app's reads: the tables and tabs grids,
// the lines of an order, the category browser, the companies and the
// products. Every value from outside is quoted here; the operations only run
// what these builders return.
#pragma once

#include <string>
#include <string_view>

#include "data/session/filled_statement.h"

namespace zelto::restaurante {

// The open orders that carry a table number (`tabs` false) or a tab number,
// with the columns of a grid row.
std::string GridOrdersSql(bool tabs);
// The lines of the open order whose table number (`tabs` false) or tab
// number holds `id`, or of the open order with id `id`. The rows carry the
// table number, and with `tabs` the tab number too. Run on every look at a
// table, so its fixed text is made once.
FilledStatement OrderLinesSql(bool tabs, std::string_view id);

// ---- the category browser
// The top categories that are not deleted, by name.
std::string TopCategoriesSql();
// The children of a category that are not deleted, by name; a blank id
// names the top categories.
std::string CategoryListSql(std::string_view parent_id);
// Every child of a category, deleted ones included.
std::string ChildCategoriesSql(std::string_view parent_id);
// The breadcrumb row of a category, and the whole row.
std::string CategoryCrumbSql(std::string_view categoria_id);
std::string CategorySql(std::string_view categoria_id);
// The in-stock products of a category and its descendants (all categories
// when `categoria_id` is blank); `category_ids` is the quoted list of the
// category and its descendants.
std::string CategoryProductsSql(std::string_view categoria_id, std::string_view category_ids);

// ---- start page and menu
// The companies that are not deleted: code and name.
std::string CompaniesSql();
// The products that are not deleted, by category and name, with their
// picture URL in the picture cache (none without a picture).
std::string MenuProductsSql();

}  // namespace zelto::restaurante
