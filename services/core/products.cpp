// Products for the tills and handhelds: the lookup by code or barcode (every
// scan at a till goes through it), the data collections of the handheld
// apps and a product's detail with its stocks and pictures.
#include "data/json/envelope.h"
#include "data/json/json_status.h"
#include "data/session/query.h"
#include "services/core/operations.h"
#include "services/core/store_pages_sql.h"

namespace zelto::core {

std::string FindProductByCode(std::string_view codigo) {
    DataSet product;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(product, ProductByCodeSql(codigo), connection.get());
        // Only a code that is neither a product code nor a tax barcode costs
        // the second query: a box's barcode names the product with the box's
        // quantity.
        if (product.IsEmpty()) OpenQuery(product, ProductByPackagingSql(codigo), connection.get());
    }
    if (product.IsEmpty()) return JsonResultMessage(0, "Produto não encontrado");
    return DataSetToJsonText(product, "produto", true, "", false, false);
}

std::string GetDataCollection(std::string_view codigo) {
    DataSet items;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(items, DataCollectionSql(codigo), connection.get());
    }
    if (items.IsEmpty()) return JsonResultMessage(0, "Coleta nao encontrada");
    return DataSetToJsonText(items, "coletadados", true, "", false, false);
}

std::string GetProductDetail(std::string_view produto_id) {
    auto connection = NewDatabaseConnection();
    DataSet product = QueryToDataSet(ProductRowSql(produto_id), connection.get());
    DataSet stocks = QueryToDataSet(ProductStockRowsSql(produto_id), connection.get());
    DataSet pictures = QueryToDataSet(ProductPicturesSql(produto_id), connection.get());
    DataSet companies = QueryToDataSet(ProductCompanyStocksSql(produto_id), connection.get());
    connection.reset();
    JsonValue reply = AddDataSetToJson(product, "produto", true);
    AddDataSetToJson(reply, stocks, "produtoestoque", true);
    AddDataSetToJson(reply, pictures, "produtoimagem", true);
    AddDataSetToJson(reply, companies, "empresaestoque", true);
    return reply.Text();
}

}  // namespace zelto::core
