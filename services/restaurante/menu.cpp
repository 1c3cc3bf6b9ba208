// The product list of the waiter app.
#include "data/json/envelope_spool.h"
#include "data/session/connection.h"
#include "services/restaurante/operations.h"
#include "services/restaurante/reads_sql.h"

namespace zelto::restaurante {

// Picture URLs point into the picture cache, where the static files serve
// them; a product without a picture has none (concat of a null).
SpooledText ListProducts() {
    auto connection = NewDatabaseConnection();
    return QueryToJsonSpool(*connection, MenuProductsSql(), "produto", true, "", true, false);
}

}  // namespace zelto::restaurante
