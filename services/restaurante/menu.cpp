// The product list of the waiter app.
#include "data/envelope.h"
#include "data/query.h"
#include "services/restaurante/operations.h"
#include "services/restaurante/reads_sql.h"

namespace zelto {

// Picture URLs point into the picture cache, where the static files serve
// them; a product without a picture has none (concat of a null).
std::string ListProducts() {
    DataSet products;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(products, restaurante::MenuProductsSql(), connection.get());
    }
    return DataSetToJsonText(products, "produto", true, "", true, false);
}

}  // namespace zelto
