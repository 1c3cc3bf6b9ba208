// The employee app's stock, price and picture lists, read whole by the app
// to work offline.
#include "services/jobs/catalogue_sql.h"
#include "services/jobs/operations.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::jobs {

// The route hands over the request's token (already checked): the stock is
// that of the token user's company, in the company's own stock. A user
// without a known company sees none; a company without a stock of its own
// matches only stock rows without one.
std::string ListStockByCompany(std::string_view token) {
    const std::string empresa_id = SessionContext(token, "empresa_id");
    return CatalogueEnvelope(StockByCompanySql(empresa_id), "estoque", false);
}

// Every product in every price table it belongs to; the app shows prices with
// two decimals and never rounds one up.
std::string ListProductPrices() {
    return CatalogueEnvelope(ProductPricesSql(), "preco", false);
}

// Addresses into the picture cache that the picture export (route
// "exportaimagem") fills.
std::string ListProductImages() {
    return CatalogueEnvelope(ProductImagesSql(), "imagem", false);
}

}  // namespace zelto::jobs
