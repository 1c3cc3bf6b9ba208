// The waiter endpoint's start page: the companies, read in a browser.
#include <exception>

#include "data/html_page.h"
#include "data/query.h"
#include "services/restaurante/controller.h"
#include "util/version.h"

namespace zelto {

namespace {

// Shown instead of the list when anything fails, the database being
// unreachable included; the message is escaped like every value on a page.
std::string HomeErrorPage(std::string_view message) {
    return "<html><heading/><body><h2>Zelto - Controle de Mesas e Comandas</h2><br/><font color=\"red\">Erro: " +
           HtmlEscape(message) + " </font><br/>Versão: " + ProgramVersion() + "</body></html>";
}

}  // namespace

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
        return HomeErrorPage(e.what());
    } catch (...) {
        return HomeErrorPage("");
    }
}

}  // namespace zelto
