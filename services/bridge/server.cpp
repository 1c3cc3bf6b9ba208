/*
 * Declares the bridge routes as one table, where each entry gives the path pattern, content type,
 * HTTP method, allowed caller and handler. Text entries wrap a lambda that returns a string from a
 * bridge operation. Own entries hand the request and response to the operation. Path parameters
 * such as {cnpj} reach the operation through param.
 */
#include "services/bridge/server.h"

#include <functional>
#include <string>

#include "services/bridge/operations.h"
#include "services/endpoint_kit/replies.h"
#include "services/endpoint_kit/route_table.h"
#include "services/endpoint_kit/terminal_status.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

using namespace bridge;

const RouteTable& TBridgeServer::Table() {
    using R = web::Request&;
    using Q = web::Request&;
    using A = web::Response&;
    // The two upload routes pass different media types, and ReceiveBridgeUploads leaves alone a
    // body whose Content-Type does not match. So a multipart/form-data body is handled only by
    // uploadmovimento, and an application/form-data body only by uploadimg.
    static const RouteTable table = {
        {"inicio", kHtml, "GET", kAnyCaller, Text([](R) { return BridgeHomePage(); })},
        {"info", kHtml, "GET", kAnyCaller, Text([](R) { return RecentLoadsPage(); })},
        {"deleteact", kHtml, "GET", kAnyCaller, Text([](R) { return ClearLoadLock(); })},
        {"statusterminalpdv", kHtml, "POST", kAnyCaller,
         Text([](R r) { return ReportTerminalStatus(r, TerminalStatusConnection::kServiceWide); })},
        {"getidcarga/{cnpj}/{tipo}", "", "GET", kAnyCaller,
         Text([](R r) { return GetLatestLoadId(r.param("cnpj"), r.param("tipo")); })},
        // The package file; no character set.
        {"getcarga/{cnpj}/{tipo}", "", "GET", kAnyCaller,
         Own([](Q r, A a) { SendLoadPackage(r.param("cnpj"), r.param("tipo"), a); })},
        {"gerarcarga/{id}", "", "GET", kAnyCaller, Text([](R r) { return GenerateLoads(r.param("id")); })},
        // The uploads answer the plain fields' first lines; no character set.
        {"uploadmovimento", "", "POST", kAnyCaller,
         Own([](Q r, A a) { ReceiveBridgeUploads(r, a, "multipart/form-data"); })},
        {"datetime", "", "GET", kAnyCaller, Text([](R) { return ServerDateTimeJson(); })},
        {"uploadimg", kHtml, "POST", kAnyCaller,
         Own([](Q r, A a) { ReceiveBridgeUploads(r, a, "application/form-data"); })},
        {"importarmovimento", kHtml, "GET", kAnyCaller, Text([](R) { return StartMovementImport(); })},
    };
    // Because the table is a function-local static, it is built on the first call, and this
    // reference stays valid for every later caller.
    return table;
}

}  // namespace zelto
