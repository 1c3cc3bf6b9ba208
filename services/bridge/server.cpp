#include "services/bridge/server.h"

#include <functional>
#include <string>

#include "services/bridge/controller.h"
#include "services/endpoint_kit/replies.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

using namespace bridge;

void TBridgeServer::Init(const web::IWebComponentConfig& config) {
    TRestfulComponent::Init(config);
    using R = const web::Request&;
    using Q = web::Request&;
    using A = web::Response&;
    Routes({
        {"inicio", kHtml, "GET", Text([](R) { return BridgeHomePage(); })},
        {"info", kHtml, "GET", Text([](R) { return RecentLoadsPage(); })},
        {"deleteact", kHtml, "GET", Text([](R) {
             ReleaseLoadLock();
             return std::string("AÇÃO REALIZADA COM SUCESSO");
         })},
        {"statusterminalpdv", kHtml, "POST", Text([](R r) {
             SaveTerminalStatusShared(r.param("cnpj"), r.param("empresa_id"), r.param("numerocaixa"),
                                      r.param("arquivosmatriz"), r.param("arquivosloja"), r.param("idcarga"),
                                      r.param("notaspendentes"), r.param("versao"), r.param("terminal"));
             return std::string("Y");
         })},
        {"getidcarga/{cnpj}/{tipo}", "", "GET",
         Text([](R r) { return GetLatestLoadId(r.param("cnpj"), r.param("tipo")); })},
        // The package file; no character set.
        {"getcarga/{cnpj}/{tipo}", "", "GET",
         [](Q r, A a) { SendLoadPackage(r.param("cnpj"), r.param("tipo"), a); }},
        {"gerarcarga/{id}", "", "GET", Text([](R r) { return GenerateLoads(r.param("id")); })},
        // The uploads answer the plain fields' first lines; no character set.
        {"uploadmovimento", "", "POST", [](Q r, A a) { ReceiveBridgeUploads(r, a, "multipart/form-data"); }},
        {"datetime", "", "GET", Text([](R) { return ServerDateTimeJson(); })},
        {"uploadimg", kHtml, "POST", [](Q r, A a) { ReceiveBridgeUploads(r, a, "application/form-data"); }},
        {"importarmovimento", kHtml, "GET", Text([](R) { return StartMovementImport(); })},
    });
}

}  // namespace zelto
