// The SQL texts behind the employee app's product routes (the list, one
// product, the search, the week's price changes), and the runner that
// answers a catalogue query as an envelope. Every value from a request
// enters them as a quoted literal; a category subtree arrives as the in-list
// that ChildIds builds.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

// Runs the query on a connection of its own and answers its rows under
// `name`, nulls as null; with `with_status` the list envelope ("success",
// "Nenhum dado encontrado" when empty), otherwise the bare one.
std::string CatalogueEnvelope(const std::string& sql, std::string_view name, bool with_status);

// The warehouse the product list is restricted to: its company, its stock and
// its business unit (each empty when the row or the value is missing).
struct Warehouse {
    std::string empresa_id, estoque_id, unidadenegocio_id;
};
std::string WarehouseSql(std::string_view armazem_id);

// The products that hold at least one unit in the warehouse's stock, with
// their current stock there; `subtree` (an in-list, or empty for every
// category) restricts them to categories.
std::string AppProductListSql(const Warehouse& warehouse, std::string_view subtree);
// One product with its own columns, one row per distinct stock quantity.
std::string AppProductSql(std::string_view produto_id);
// Products whose code, name or barcodes contain `text`: a pass over every
// product.
std::string ProductSearchSql(std::string_view text, std::string_view subtree);
// The same answer for the products whose code or one of whose barcodes is
// `text` exactly, read through the indexes of those columns.
std::string ProductCodeSearchSql(std::string_view text, std::string_view subtree);
// The id of the first packaging whose code or barcode is `text` exactly.
std::string PackagingProductIdSql(std::string_view text);
// The search's answer for the product of a packaging: its code names the
// packaging code that found it.
std::string PackagingProductSql(std::string_view produto_id, std::string_view text);

// The categories that are not deleted: the top-level ones, or those whose
// parent lies in `subtree` (a ChildIds list), or with neither every one; by name.
std::string CategoryMenuSql(bool top_level, std::string_view subtree);
// Every category that is not deleted, by hierarchy code.
std::string CategoriesSql();

// The stock of each product in the company's own stock (a company without a
// stock of its own matches only stock rows without one).
std::string StockByCompanySql(std::string_view empresa_id);
// Every product in every price table it belongs to, the price cut to two
// decimals, by price table, product and row.
std::string ProductPricesSql();
// Each product picture's addresses in the picture cache and its thumbnails.
std::string ProductImagesSql();

// The company of the token's user ("empresa_id"; a deleted user's too).
std::string TokenCompanySql(std::string_view token);
// The products whose price changed this week (Sunday to Saturday), each with
// the price of its newest change; only the price tables of `empresa_id`
// unless it is empty.
std::string WeekPriceChangesSql(std::string_view empresa_id);

}  // namespace zelto::jobs
