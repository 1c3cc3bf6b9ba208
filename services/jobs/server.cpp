#include "services/jobs/server.h"

#include <functional>
#include <string>

#include "data/picture_export.h"
#include "services/endpoint_kit/replies.h"
#include "services/jobs/controller.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

using namespace jobs;

namespace {

constexpr std::string_view kHtml = "text/html";

// A route that answers one operation's text as UTF-8.
web::TRouteProc Text(std::function<std::string(const web::Request&)> operation) {
    return [operation = std::move(operation)](web::Request& request, web::Response& response) {
        ReplyUtf8(response, operation(request));
    };
}

// The GET record routes: a refused token is a failure (the 500 answer).
web::TRouteProc Gated(std::function<std::string(const web::Request&)> operation) {
    return Text([operation = std::move(operation)](const web::Request& request) {
        RequireSessionToken(request.param("token"));
        return operation(request);
    });
}

DevicePoll PollOf(const web::Request& r) {
    return {r.param("imei"), r.param("lat"), r.param("lng"), r.param("prv"), r.param("acc"),
            r.param("spe"),  r.param("bat"), r.param("chg"), r.param("bdv"), r.param("id")};
}

}  // namespace

void TFuncionarioRestServer::Init(const web::IWebComponentConfig& config) {
    TRestfulComponent::Init(config);
    using R = const web::Request&;
    Routes({
        {"inicio", kHtml, "GET", Text([](R) { return JobsHomePage(); })},
        {"getTestJson", "", "GET", Text([](R) { return GetSamplePinsJson(); })},
        {"getJsonPrevenda", "", "GET", Text([](R r) { return GetIntegrationPreSaleJson(r.param("id")); })},
        {"getnotificacaochat", "", "POST", Text([](R r) { return GetChatNotifications(r.param("token")); })},
        {"getnotificacaoalert", "", "POST", Text([](R r) { return GetAlertNotifications(r.param("token")); })},
        {"gettabelas", "", "POST", Text([](R r) { return GetLookupTable(r.param("token"), r.param("tabela")); })},
        {"notificacao/getnotificacao", "", "GET", Text([](R r) { return PollDeviceNotifications(PollOf(r)); })},
        // The first lines of the text fields; no character set.
        {"uploadimg", kHtml, "POST", [](web::Request& r, web::Response& a) { ReceiveJobsUploads(r, a); }},
        {"ocorrenciaproduto/incluir", "", "POST",
         Text([](R r) { return SaveAppOccurrence(r.param("token"), r.param("data")); })},
        {"produto/consulta", "", "POST", Text([](R r) {
             return SearchAppProducts(r.param("token"), r.param("codigoNome"), r.param("categoria_id"));
         })},
        // "data" is read and not used.
        {"produto/precosalterados", "", "POST", Text([](R r) { return ListWeekPriceChanges(r.param("token")); })},
        // "terminal" is read and not used.
        {"login", "", "POST", Text([](R r) { return EmployeeLogin(r.param("username"), r.param("password")); })},
        // "token" is read and not used.
        {"menucategoriaproduto", "", "POST", Text([](R r) { return GetCategoryMenu(r.param("categoria_id")); })},
        // "pessoa_id" and "token" are read and not used.
        {"produto/lista", "", "POST", Text([](R r) { return ListAppProducts(r.param("categoria_id")); })},
        {"produto/id", "", "POST", Text([](R r) { return GetAppProduct(r.param("token"), r.param("id")); })},
        {"mesas/lista", "", "POST", Text([](R r) { return ListTableOrders(r.param("token")); })},
        {"mesas/id", "", "POST", Text([](R r) { return GetAppProduct(r.param("token"), r.param("id")); })},
        {"nfe/id/{id}", "", "POST", Text([](R) { return std::string(); })},
        {"pessoa", kHtml, "GET", Gated([](R) { return ListPeople(); })},
        // "empresa" is read and not used.
        {"produto", kHtml, "GET", Gated([](R r) { return ListAppProducts(r.param("categoria_id")); })},
        {"categoria", kHtml, "GET", Gated([](R) { return ListCategories(); })},
        {"estoque", kHtml, "GET", Gated([](R r) { return ListStockByCompany(r.param("token")); })},
        {"preco", kHtml, "GET", Gated([](R) { return ListProductPrices(); })},
        {"exportaimagem", kHtml, "GET", Gated([](R) {
             ExportImagesToDisk();
             return std::string();
         })},
        {"imagem", kHtml, "GET", Gated([](R) { return ListProductImages(); })},
        {"getpedido", kHtml, "GET", Gated([](R) { return GetHighestOrder(); })},
    });
}

}  // namespace zelto
