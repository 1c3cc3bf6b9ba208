// The employee app's stock, price and picture lists, read whole by the app
// to work offline.
#include "data/session/connection.h"
#include "data/json/envelope_spool.h"
#include "services/jobs/catalogue_sql.h"
#include "services/jobs/operations.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::jobs {

namespace {

// A whole list, written into a spool as its rows come: rows under `name`,
// nulls as null, no success member.
SpooledText CatalogueSpool(const std::string& sql, std::string_view name) {
    auto connection = NewDatabaseConnection();
    return QueryToJsonSpool(*connection, sql, name, false, "", true, false);
}

}  // namespace

// The route hands over the request's token (already checked): the stock is
// that of the token user's company, in the company's own stock. A user
// without a known company sees none; a company without a stock of its own
// matches only stock rows without one.
SpooledText ListStockByCompany(std::string_view token) {
    const std::string empresa_id = SessionContext(token, "empresa_id");
    return CatalogueSpool(StockByCompanySql(empresa_id), "estoque");
}

// Every product in every price table it belongs to; the app shows prices with
// two decimals and never rounds one up.
SpooledText ListProductPrices() { return CatalogueSpool(ProductPricesSql(), "preco"); }

// Addresses into the picture cache that the picture export (route
// "exportaimagem") fills.
std::string ListProductImages() {
    return CatalogueEnvelope(ProductImagesSql(), "imagem", false);
}

}  // namespace zelto::jobs
