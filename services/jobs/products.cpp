// The employee app's products: the list of what the warehouse holds, one
// product, and the search by code, name or barcode.
#include "data/json/envelope_spool.h"
#include "data/session/config_ini.h"
#include "data/json/envelope.h"
#include "data/json/json_status.h"
#include "data/session/query.h"
#include "data/saver/record_helpers.h"
#include "services/jobs/catalogue_sql.h"
#include "services/jobs/operations.h"
#include "services/endpoint_kit/session_token.h"
#include "util/text.h"

namespace zelto::jobs {

namespace {

// The warehouse whose stock decides what the app lists. Stores run one
// warehouse for the app; Config.ini names another in [JOBS] ARMAZEM.
constexpr std::string_view kDefaultWarehouseId = "9EC60363-AAF0-4C4A-A543-7194C9869E5F";

std::string FixedWarehouseId() { return ReadIniString(ConfigIniPath(), "JOBS", "ARMAZEM", kDefaultWarehouseId); }

// An unknown warehouse leaves every value empty: the list then finds nothing.
Warehouse ReadWarehouse(Connection& connection) {
    DataSet row;
    OpenQuery(row, WarehouseSql(FixedWarehouseId()), &connection);
    if (row.IsEmpty()) return {};
    row.First();
    return {row.FieldByName("empresa_id").AsString(), row.FieldByName("estoque_id").AsString(),
            row.FieldByName("unidadenegocio_id").AsString()};
}

// The category and every category below it, or empty for "all categories".
std::string CategorySubtree(std::string_view categoria_id) {
    if (TrimView(categoria_id).empty()) return "";
    return ChildIds("categoria", categoria_id);
}

}  // namespace

SpooledText ListAppProducts(std::string_view categoria_id) {
    const std::string subtree = CategorySubtree(categoria_id);
    auto connection = NewDatabaseConnection();
    const Warehouse warehouse = ReadWarehouse(*connection);
    return QueryToJsonSpool(*connection, AppProductListSql(warehouse, subtree), "produto", true, "", true, false);
}

std::string GetAppProduct(std::string_view id) {
    if (id.empty()) return "<strong>Pesquisa vazia</strong>";
    return CatalogueEnvelope(AppProductSql(id), "produto", true);
}

// A scanned code or barcode is looked up exactly first, through the indexes
// of the product's codes; only a text that is no product's code is searched
// inside codes, names and barcodes, a pass over every product. A barcode
// printed on a box or a pack is a packaging's, not the product's: when
// nothing matches the product's own codes, the packaging with that code
// answers for its product.
std::string SearchAppProducts(std::string_view codigo_nome, std::string_view categoria_id) {
    if (codigo_nome.empty()) return JsonResultMessage(0, " Item [" + std::string(codigo_nome) + "] não localizado");

    const std::string subtree = CategorySubtree(categoria_id);
    auto connection = NewDatabaseConnection();
    DataSet products;
    OpenQuery(products, ProductCodeSearchSql(codigo_nome, subtree), connection.get());
    if (products.IsEmpty()) OpenQuery(products, ProductSearchSql(codigo_nome, subtree), connection.get());
    if (products.IsEmpty()) {
        const std::string produto_id = QueryFieldValue(PackagingProductIdSql(codigo_nome), "produto_id");
        if (!produto_id.empty()) OpenQuery(products, PackagingProductSql(produto_id, codigo_nome), connection.get());
    }
    connection.reset();
    return DataSetToJsonText(products, "produto", true, "", true, false);
}

}  // namespace zelto::jobs
