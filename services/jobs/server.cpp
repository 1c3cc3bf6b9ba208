#include "services/jobs/server.h"

#include <functional>
#include <string>

#include "data/picture_export.h"
#include "services/endpoint_kit/replies.h"
#include "services/jobs/controller.h"
#include "services/jobs/dashboard.h"
#include "services/jobs/field_operations.h"
#include "services/jobs/results.h"
#include "services/jobs/supplier_queries.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

using namespace jobs;

namespace {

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
        {"getgeocolaborador", "", "POST", Text([](R r) { return ListCollaboratorPositions(r.param("token")); })},
        // The app sends its session token as "imei".
        {"getgeotrackercolaborador", "", "POST", Text([](R r) { return GetCollaboratorTrack(r.param("imei")); })},
        {"controleentrega/get/{imei}/{romaneio}", "", "GET",
         Text([](R r) { return CollectDeliveryManifest(r.param("imei"), r.param("romaneio")); })},
        {"controleentrega/put/", "", "POST", Text([](R r) { return SaveDeliveryControl(r.param("data")); })},
        {"getidpacotecarga/{imei}", "", "GET", Text([](R r) { return GetDeviceCompanyCnpj(r.param("imei")); })},
        {"controleentrega/getentregas/{imei}", "", "GET",
         Text([](R r) { return ListPendingDeliveries(r.param("imei")); })},
        {"escalaservico", "", "POST",
         Text([](R r) { return GetShiftCalendar(r.param("token"), r.param("empresa_id")); })},
        {"getnotificacaochat", "", "POST", Text([](R r) { return GetChatNotifications(r.param("token")); })},
        {"getnotificacaoalert", "", "POST", Text([](R r) { return GetAlertNotifications(r.param("token")); })},
        {"getempresasaque", "", "POST", Text([](R r) { return ListCashWithdrawalSettings(r.param("token")); })},
        // "chk" is read and not used.
        {"updateempresasaque", "", "POST",
         Text([](R r) { return ToggleCashWithdrawal(r.param("token"), r.param("pessoaempresa_id")); })},
        {"getcampeaometavenda", "", "POST",
         Text([](R r) { return GetGoalChampion(r.param("token"), r.param("empresa_id")); })},
        {"dashhome", "", "POST", Text([](R r) {
             return GetMobileDashboard(r.param("token"), r.param("empresa_id"),
                                       DashboardPeriodOf(r.param("periodo"), DateTime::Now().DatePart()));
         })},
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
        {"produto/getdesempenhomixmroduto", "", "POST", Text([](R r) { return GetProductMix(r.param("token")); })},
        {"financeiro/consultamalotecaixa", "", "POST",
         Text([](R r) { return GetCashBag(r.param("token"), r.param("numerolacre")); })},
        {"getmaxvendaoperador", "", "POST", Text([](R r) { return GetLargestSales(r.param("token")); })},
        {"GetVendaVendaDiaDia", "", "POST", Text([](R r) { return GetDailySales(r.param("token")); })},
        {"GetDesempenhoMetaLoja", "", "POST", Text([](R r) { return GetStoreGoalPerformance(r.param("token")); })},
        {"GetDesempenhoVenda6Mes", "", "POST", Text([](R r) { return GetSixMonthSales(r.param("token")); })},
        {"GetMetaLojas", "", "POST", Text([](R r) { return GetStoreGoals(r.param("token")); })},
        {"GetMetaSemanaLoja", "", "POST", Text([](R r) { return GetWeekGoals(r.param("token")); })},
        {"GetFaltaColaboradorMesEmpresas", "", "POST", Text([](R r) { return GetMonthAbsences(r.param("token")); })},
        {"GetStatusAberturaEmpresas", "", "POST",
         Text([](R r) { return GetRegisterOpeningStatus(r.param("token")); })},
        {"GetStatusCaixaDia", "", "POST", Text([](R r) { return GetDayCashStatus(r.param("token")); })},
        {"GetFaltaTopFiveColaboradores", "", "POST", Text([](R r) { return GetTopFiveAbsences(r.param("token")); })},
        {"visitadia", "", "POST", Text([](R r) { return GetSupplierVisitDays(r.param("token")); })},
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
        {"getrmaestoqueitem", "", "POST", Text([](R r) { return GetSupplierReturnsStockItems(r.param("token")); })},
        {"getTopFiveProdForn", "", "POST", Text([](R r) { return GetSupplierTopFive(r.param("token")); })},
        {"getDownFiveProdForn", "", "POST", Text([](R r) { return GetSupplierDownFive(r.param("token")); })},
        // "pessoa_id" is read and not used.
        {"getTituloReceber", "", "POST", Text([](R r) { return GetSupplierReceivables(r.param("token")); })},
        {"getTituloPagar", "", "POST", Text([](R r) { return GetSupplierPayables(r.param("token")); })},
        {"getrmaestoquevalortotal", "", "POST",
         Text([](R r) { return GetSupplierReturnsStockTotal(r.param("token")); })},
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
        {"GetNFeNaoLiberadaRecebimento", "", "POST",
         Text([](R r) { return GetSupplierNotesNotReleased(r.param("token")); })},
        {"GetNFeLiberadaRecebimento", "", "POST", Text([](R r) { return GetSupplierNotesReleased(r.param("token")); })},
        {"filaimpressaoetiqueta/put", "", "POST",
         Text([](R r) { return QueueProductLabel(r.param("token"), r.param("id")); })},
        {"coletaritem/put", "", "POST", Text([](R r) { return QueueCollectedItem(r.param("token"), r.param("id")); })},
        // The placeholder "token" is not used.
        {"filaimpressaoetiqueta/get/{token}/{empresa_id}", "", "GET",
         Text([](R r) { return ListLabelQueue(r.param("empresa_id")); })},
        {"filaimpressaoetiqueta/delete/{empresa_id}", "", "GET",
         Text([](R r) { return ClearLabelQueue(r.param("empresa_id")); })},
    });
}

}  // namespace zelto
