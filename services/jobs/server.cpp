/*
 * Declares the employee endpoint's whole route table: each entry pairs a path, a content type, a
 * method and a token rule with a lambda that reads request parameters and calls one operation.
 * Most lambdas are wrapped in Text, some in Spooled, and the upload route in Own, which receives
 * both the request and the response. The TokenRule constants set how each route answers a refused
 * session token: with a plain message, with the failure answer, or with a coded reply. The table
 * is a function-local static, built on the first call to Table() and shared by every later call.
 */
#include "services/jobs/server.h"

#include <functional>
#include <string>

#include "data/store_files/picture_export.h"
#include "services/endpoint_kit/replies.h"
#include "services/endpoint_kit/route_table.h"
#include "services/jobs/operations.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

using namespace jobs;

namespace {

// The GET record routes: a refused token is a failure (the 500 answer).
constexpr TokenRule kRecordRoutesToken = SessionTokenParameter("Token inválido", Refusal::kFailure);
// The refusals of the POST routes, each in the wording its screen shows.
constexpr TokenRule kExpired = SessionTokenParameter("Sessão expirada");
// This refusal's message is the JSON text {"success":0} itself, escaped in the literal, because
// the screens of these routes read it as a reply body.
constexpr TokenRule kNoSuccess = SessionTokenParameter("{\"success\":0}");
// The app shows this text as it comes, so it stays the login's wording.
constexpr TokenRule kLoginWording = SessionTokenParameter("<strong>Login ou senha inválidos</strong>");
// The results screens get a coded reply carrying -1; the label queue routes below get the same
// kind of reply with 0 and their own wording. Changing either code changes what the app receives
// on a refused token.
constexpr TokenRule kResults = SessionTokenParameter("Sessão expirada.", Refusal::kCodedReply, -1);
constexpr TokenRule kLabelQueues = SessionTokenParameter("Token expirado.", Refusal::kCodedReply, 0);

// The aggregate initialiser is positional, so the ten parameters must stay in the order of
// DevicePoll's members. Reordering them would feed, say, the battery value into the latitude.
DevicePoll PollOf(const web::Request& r) {
    return {r.param("imei"), r.param("lat"), r.param("lng"), r.param("prv"), r.param("acc"),
            r.param("spe"),  r.param("bat"), r.param("chg"), r.param("bdv"), r.param("id")};
}

}  // namespace

// Only this function builds the routes. The lambdas capture nothing and read everything from the
// request, so the static table holds no per-request state.
const RouteTable& TFuncionarioRestServer::Table() {
    using R = web::Request&;
    // A function-local static is initialised once, on the first call, and the language makes that
    // initialisation safe when threads race to it. Every entry is evaluated only then.
    static const RouteTable table = {
        {"inicio", kHtml, "GET", kAnyCaller, Text([](R) { return JobsHomePage(); })},
        {"getTestJson", "", "GET", kAnyCaller, Text([](R) { return GetSamplePinsJson(); })},
        {"getJsonPrevenda", "", "GET", kAnyCaller, Text([](R r) { return GetIntegrationPreSaleJson(r.param("id")); })},
        {"getgeocolaborador", "", "POST", kExpired, Text([](R) { return ListCollaboratorPositions(); })},
        // The app sends its session token as "imei".
        {"getgeotrackercolaborador", "", "POST", kAnyCaller,
         Text([](R r) { return GetCollaboratorTrack(r.param("imei")); })},
        {"controleentrega/get/{imei}/{romaneio}", "", "GET", kAnyCaller,
         Text([](R r) { return CollectDeliveryManifest(r.param("imei"), r.param("romaneio")); })},
        {"controleentrega/put/", "", "POST", kAnyCaller,
         Text([](R r) { return SaveDeliveryControl(r.param("data")); })},
        {"getidpacotecarga/{imei}", "", "GET", kAnyCaller,
         Text([](R r) { return GetDeviceCompanyCnpj(r.param("imei")); })},
        {"controleentrega/getentregas/{imei}", "", "GET", kAnyCaller,
         Text([](R r) { return ListPendingDeliveries(r.param("imei")); })},
        {"escalaservico", "", "POST", kNoSuccess,
         Text([](R r) { return GetShiftCalendar(r.param("token"), r.param("empresa_id")); })},
        {"getnotificacaochat", "", "POST", kExpired, Text([](R r) { return GetChatNotifications(r.param("token")); })},
        {"getnotificacaoalert", "", "POST", kExpired,
         Text([](R r) { return GetAlertNotifications(r.param("token")); })},
        {"getempresasaque", "", "POST", kLoginWording, Text([](R) { return ListCashWithdrawalSettings(); })},
        // "chk" is read and not used.
        {"updateempresasaque", "", "POST", kAnyCaller,
         Text([](R r) { return ToggleCashWithdrawal(r.param("token"), r.param("pessoaempresa_id")); })},
        {"getcampeaometavenda", "", "POST", kResults,
         Text([](R r) { return GetGoalChampion(r.param("empresa_id")); })},
        {"dashhome", "", "POST", kAnyCaller, Text([](R r) {
             // The period is computed inside the lambda, so "periodo" and today's date are read on
             // each request, not when the table is built.
             return GetMobileDashboard(r.param("token"), r.param("empresa_id"),
                                       DashboardPeriodOf(r.param("periodo"), DateTime::Now().DatePart()));
         })},
        {"gettabelas", "", "POST", kNoSuccess, Text([](R r) { return GetLookupTable(r.param("tabela")); })},
        {"notificacao/getnotificacao", "", "GET", kAnyCaller,
         Text([](R r) { return PollDeviceNotifications(PollOf(r)); })},
        // The first lines of the text fields; no character set.
        {"uploadimg", kHtml, "POST", kAnyCaller,
         Own([](web::Request& r, web::Response& a) { ReceiveJobsUploads(r, a); })},
        {"ocorrenciaproduto/incluir", "", "POST", kNoSuccess,
         // The envelope is read where the form decoder left it, not copied.
         Text([](R r) { return SaveAppOccurrence(r.param("token"), FormValueView(r, "data")); })},
        {"produto/consulta", "", "POST", kExpired, Text([](R r) {
             // The search takes the "codigoNome" text and the "categoria_id" value as sent. The
             // route's token rule is checked before this runs, and a refusal answers "Sessão
             // expirada".
             return SearchAppProducts(r.param("codigoNome"), r.param("categoria_id"));
         })},
        // "data" is read and not used.
        {"produto/precosalterados", "", "POST", kExpired,
         Text([](R r) { return ListWeekPriceChanges(r.param("token")); })},
        {"produto/getdesempenhomixmroduto", "", "POST", kResults, Text([](R) { return GetProductMix(); })},
        {"financeiro/consultamalotecaixa", "", "POST", kResults,
         Text([](R r) { return GetCashBag(r.param("numerolacre")); })},
        {"getmaxvendaoperador", "", "POST", kResults, Text([](R) { return GetLargestSales(); })},
        {"GetVendaVendaDiaDia", "", "POST", kAnyCaller, Text([](R r) { return GetDailySales(r.param("token")); })},
        {"GetDesempenhoMetaLoja", "", "POST", kResults,
         Text([](R r) { return GetStoreGoalPerformance(r.param("token")); })},
        {"GetDesempenhoVenda6Mes", "", "POST", kResults, Text([](R r) { return GetSixMonthSales(r.param("token")); })},
        {"GetMetaLojas", "", "POST", kAnyCaller, Text([](R r) { return GetStoreGoals(r.param("token")); })},
        {"GetMetaSemanaLoja", "", "POST", kAnyCaller, Text([](R r) { return GetWeekGoals(r.param("token")); })},
        {"GetFaltaColaboradorMesEmpresas", "", "POST", kAnyCaller,
         Text([](R r) { return GetMonthAbsences(r.param("token")); })},
        {"GetStatusAberturaEmpresas", "", "POST", kAnyCaller,
         Text([](R r) { return GetRegisterOpeningStatus(r.param("token")); })},
        {"GetStatusCaixaDia", "", "POST", kAnyCaller, Text([](R r) { return GetDayCashStatus(r.param("token")); })},
        {"GetFaltaTopFiveColaboradores", "", "POST", kAnyCaller,
         Text([](R r) { return GetTopFiveAbsences(r.param("token")); })},
        {"visitadia", "", "POST", kAnyCaller, Text([](R r) { return GetSupplierVisitDays(r.param("token")); })},
        // "terminal" is read and not used.
        {"login", "", "POST", kAnyCaller,
         Text([](R r) { return EmployeeLogin(r.param("username"), r.param("password")); })},
        // "token" is read and not used.
        {"menucategoriaproduto", "", "POST", kAnyCaller,
         Text([](R r) { return GetCategoryMenu(r.param("categoria_id")); })},
        // "pessoa_id" and "token" are read and not used.
        {"produto/lista", "", "POST", kAnyCaller, Spooled([](R r) { return ListAppProducts(r.param("categoria_id")); })},
        {"produto/id", "", "POST", kExpired, Text([](R r) { return GetAppProduct(r.param("id")); })},
        {"mesas/lista", "", "POST", kLoginWording, Text([](R) { return ListTableOrders(); })},
        {"mesas/id", "", "POST", kExpired, Text([](R r) { return GetAppProduct(r.param("id")); })},
        {"nfe/id/{id}", "", "POST", kAnyCaller, Text([](R) { return std::string(); })},
        {"getrmaestoqueitem", "", "POST", kAnyCaller,
         Text([](R r) { return GetSupplierReturnsStockItems(r.param("token")); })},
        {"getTopFiveProdForn", "", "POST", kAnyCaller, Text([](R r) { return GetSupplierTopFive(r.param("token")); })},
        {"getDownFiveProdForn", "", "POST", kAnyCaller,
         Text([](R r) { return GetSupplierDownFive(r.param("token")); })},
        // "pessoa_id" is read and not used.
        {"getTituloReceber", "", "POST", kAnyCaller,
         Text([](R r) { return GetSupplierReceivables(r.param("token")); })},
        {"getTituloPagar", "", "POST", kAnyCaller, Text([](R r) { return GetSupplierPayables(r.param("token")); })},
        {"getrmaestoquevalortotal", "", "POST", kAnyCaller,
         Text([](R r) { return GetSupplierReturnsStockTotal(r.param("token")); })},
        {"pessoa", kHtml, "GET", kRecordRoutesToken, Spooled([](R) { return ListPeople(); })},
        // "empresa" is read and not used.
        {"produto", kHtml, "GET", kRecordRoutesToken,
         Spooled([](R r) { return ListAppProducts(r.param("categoria_id")); })},
        {"categoria", kHtml, "GET", kRecordRoutesToken, Text([](R) { return ListCategories(); })},
        {"estoque", kHtml, "GET", kRecordRoutesToken, Spooled([](R r) { return ListStockByCompany(r.param("token")); })},
        {"preco", kHtml, "GET", kRecordRoutesToken, Spooled([](R) { return ListProductPrices(); })},
        {"exportaimagem", kHtml, "GET", kRecordRoutesToken, Text([](R) {
             // Writes the images to disk as a side effect. The reply body is empty whether or not
             // there was anything to export.
             ExportImagesToDisk();
             // The empty string is the whole reply, so a caller learns of success only from the
             // response status.
             return std::string();
         })},
        {"imagem", kHtml, "GET", kRecordRoutesToken, Text([](R) { return ListProductImages(); })},
        {"getpedido", kHtml, "GET", kRecordRoutesToken, Text([](R) { return GetHighestOrder(); })},
        {"GetNFeNaoLiberadaRecebimento", "", "POST", kAnyCaller,
         Text([](R r) { return GetSupplierNotesNotReleased(r.param("token")); })},
        {"GetNFeLiberadaRecebimento", "", "POST", kAnyCaller,
         Text([](R r) { return GetSupplierNotesReleased(r.param("token")); })},
        {"filaimpressaoetiqueta/put", "", "POST", kLabelQueues,
         Text([](R r) { return QueueProductLabel(r.param("token"), r.param("id")); })},
        {"coletaritem/put", "", "POST", kLabelQueues,
         Text([](R r) { return QueueCollectedItem(r.param("token"), r.param("id")); })},
        // The placeholder "token" is not used.
        {"filaimpressaoetiqueta/get/{token}/{empresa_id}", "", "GET", kAnyCaller,
         Text([](R r) { return ListLabelQueue(r.param("empresa_id")); })},
        {"filaimpressaoetiqueta/delete/{empresa_id}", "", "GET", kAnyCaller,
         Text([](R r) { return ClearLabelQueue(r.param("empresa_id")); })},
    };
    // Returns the same static table on every call. Callers hold a reference and must not expect a
    // fresh copy.
    return table;
}

}  // namespace zelto
