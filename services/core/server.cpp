#include "services/core/server.h"

#include <functional>
#include <string>

#include "data/picture_export.h"
#include "services/core/promotions.h"
#include "services/core/stock_counts.h"
#include "services/core/store_pages.h"
#include "services/endpoint_kit/replies.h"
#include "web/http/request.h"

namespace zelto {

using namespace core;

namespace {

constexpr std::string_view kHtml = "text/html";

// A route that calls one operation with request parameters (query and form
// values win over path placeholders) and answers its text as UTF-8.
web::TRouteProc Text(std::function<std::string(const web::Request&)> operation) {
    return [operation = std::move(operation)](web::Request& request, web::Response& response) {
        ReplyUtf8(response, operation(request));
    };
}

}  // namespace

void TCoreServer::Init(const web::IWebComponentConfig& config) {
    TRestfulComponent::Init(config);
    using R = const web::Request&;
    Routes({
        {"inicio", kHtml, "GET", Text([](R) { return CoreHomePage(); })},
        {"promocaorelampago/{empresa_id}/{data}", kHtml, "GET",
         Text([](R r) { return GetFlashPromotions(r.param("data"), "", r.param("empresa_id")); })},
        {"promocaorelampagopdv/{empresa_id}/{codigo}", kHtml, "GET",
         Text([](R r) { return GetFlashPromotionForPos(r.param("codigo"), r.param("empresa_id"), false); })},
        {"integracaocrescevendas", kHtml, "GET", Text([](R) { return GetCresceVendasIntegrations(); })},
        {"cupomdesconto/{codigo}", kHtml, "GET", Text([](R r) { return GetDiscountCoupon(r.param("codigo")); })},
        {"cupomvalepresente/{codigo}", kHtml, "GET", Text([](R r) { return GetGiftVoucherCoupon(r.param("codigo")); })},
        {"getocorrencia/processarcontagem/{id}/{usuario_id}", kHtml, "GET",
         Text([](R r) { return ProcessStockCountChecked(r.param("id"), r.param("usuario_id")); })},
        {"processarcontagem/{id}/{usuario_id}", kHtml, "GET",
         Text([](R r) { return ProcessStockCount(r.param("id"), r.param("usuario_id")); })},
        {"calcularestoqueocorrencia/{id}", kHtml, "GET",
         Text([](R r) { return RecalculateOccurrenceStock(r.param("id")); })},
        // The user id is read and not used.
        {"getescalaservico/{id}/{usuario_id}", kHtml, "GET",
         Text([](R r) { return GetServiceRoster("", r.param("id"), ""); })},
        {"getcep/{cep}", "", "GET", Text([](R r) { return GetAddressByCep(r.param("cep")); })},
        {"getpromocaorelampago/{codigo}", kHtml, "GET", Text([](R r) { return ClaimFlashPromotion(r.param("codigo")); })},
        {"processarpromocaorelampago", kHtml, "POST",
         Text([](R r) { return SetFlashPromotionProcessed(r.param("promocaorelampago_id")); })},
        {"getocorrencia/{id}", kHtml, "GET", Text([](R r) { return GetOccurrences("", r.param("id"), ""); })},
        {"ocorrencia/{empresa_id}/{data}", kHtml, "GET",
         Text([](R r) { return GetOccurrences(r.param("data"), "", r.param("empresa_id")); })},
        {"pedidoentrada/{empresa_id}/{data}", kHtml, "GET",
         Text([](R r) { return GetOpenPurchaseOrders(r.param("data"), "", r.param("empresa_id")); })},
        {"ocorrencianfe/{id}", kHtml, "GET", Text([](R r) { return GetOccurrenceInvoiceKey(r.param("id")); })},
        {"produtocodigo/{codigo}", "", "GET", Text([](R r) { return FindProductByCode(r.param("codigo")); })},
        {"produtocodigo/{codigo}/", "", "GET", Text([](R r) { return FindProductByCode(r.param("codigo")); })},
        {"coletadados/{codigo}", "", "GET", Text([](R r) { return GetDataCollection(r.param("codigo")); })},
        {"produto/{id}", kHtml, "GET", Text([](R r) { return GetProductDetail(r.param("id")); })},
        {"detalheproduto/{id}", kHtml, "GET", Text([](R r) { return ProductDetailPage(r.param("id")); })},
        {"viewocorrenciaproduto/{id}", kHtml, "GET", Text([](R r) { return OccurrencePage(r.param("id")); })},
        {"produtoslocalizacao/{id}", kHtml, "GET", Text([](R r) { return GetProductsByLocation(r.param("id")); })},
        {"pessoa/{id}", kHtml, "GET", Text([](R r) { return GetPerson(r.param("id")); })},
        {"pessoaempresa/{pessoa}/{empresa}", kHtml, "GET",
         Text([](R r) { return GetPersonCompany(r.param("pessoa"), r.param("empresa")); })},
        {"prevenda", kHtml, "GET", Text([](R) { return GetPreSalesForCheckout(); })},
        {"listapresente/{id}", kHtml, "GET", Text([](R r) { return GetGiftList(r.param("id")); })},
        {"exportimg", kHtml, "GET", Text([](R) {
             ExportImagesToDisk();
             return std::string();
         })},
        {"versaosistema", kHtml, "GET", Text([](R r) { return GetSystemVersion(r.query_param("app")); })},
        {"estoque/{empresa_id}/{estoque_id}", kHtml, "GET",
         Text([](R r) { return GetProductStock(r.param("empresa_id"), r.param("estoque_id")); })},
        {"listalayouts/{id}", kHtml, "GET", Text([](R r) { return ListLayouts(r.param("id")); })},
        {"getlayout/{id}", kHtml, "GET", Text([](R r) { return GetLayoutTemplate(r.param("id")); })},
        {"liberacaoremota", kHtml, "GET", Text([](R) { return GetTodaysRemoteReleases(); })},
        {"usuarios", kHtml, "GET", Text([](R) { return GetRecentUsers(); })},
    });
}

}  // namespace zelto
