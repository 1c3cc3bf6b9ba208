// The waiter endpoint's start page: the companies, read in a browser.
#include <exception>

#include "data/json/html_page.h"
#include "data/session/query.h"
#include "services/endpoint_kit/replies.h"
#include "services/restaurante/operations.h"
#include "services/restaurante/reads_sql.h"

namespace zelto::restaurante {

// Reads the companies on a connection of its own and renders them as an HTML page; any exception,
// standard or not, is turned into the start page error page, so the caller always gets a page
// back.
std::string GetRestaurantHomePage() {
    try {
        DataSet companies;
        auto connection = NewDatabaseConnection();
        OpenQuery(companies, CompaniesSql(), connection.get());
        return DataSetToHtmlPage(companies, "Zelto - Restaurante", "");
    } catch (const std::exception& e) {
        return StartPageErrorPage("Zelto - Controle de Mesas e Comandas", e.what());
    } catch (...) {
        // An exception that is not a std::exception carries no message, so the error page gets an
        // empty text.
        return StartPageErrorPage("Zelto - Controle de Mesas e Comandas", "");
    }
}

}  // namespace zelto::restaurante
