// The waiter endpoint's start page: the companies, read in a browser.
#include <exception>

#include "data/html_page.h"
#include "data/query.h"
#include "services/endpoint_kit/replies.h"
#include "services/restaurante/operations.h"

namespace zelto {

std::string GetRestaurantHomePage() {
    try {
        DataSet companies;
        auto connection = NewDatabaseConnection();
        OpenQuery(companies,
                  "select p.codigo, p.nome from empresa e inner join pessoa p on (e.pessoa_id = p.pessoa_id)"
                  " where e.flagexcluido = '0' ",
                  connection.get());
        return DataSetToHtmlPage(companies, "Zelto - Restaurante", "");
    } catch (const std::exception& e) {
        return StartPageErrorPage("Zelto - Controle de Mesas e Comandas", e.what());
    } catch (...) {
        return StartPageErrorPage("Zelto - Controle de Mesas e Comandas", "");
    }
}

}  // namespace zelto
