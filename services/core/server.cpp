/*
 * Builds the route table that TCoreServer registers: each entry pairs a path pattern with named
 * placeholders, a content type, an HTTP method, a caller rule and a handler. Handlers read their
 * values by name through param (query_param for the app name of versaosistema) and forward them to
 * the core operations, so a path's placeholder order need not match an operation's argument order.
 * Text wraps a handler that returns the whole reply text, Own one that writes the response itself,
 * and Spooled is used for the two stock and company product listings. The table is built once and
 * shared.
 */
#include "services/core/server.h"

#include <functional>
#include <string>

#include "data/store_files/picture_export.h"
#include "services/core/operations.h"
#include "services/endpoint_kit/replies.h"
#include "services/endpoint_kit/route_table.h"
#include "services/endpoint_kit/terminal_status.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

using namespace core;

// A function-local static is initialised once, on the first call, and C++ makes that first
// construction thread-safe, so concurrent first requests all see one table.
const RouteTable& TCoreServer::Table() {
    using R = web::Request&;
    // Several routes share an operation and pass empty texts for the filters they lack:
    // getocorrencia/{id} and prevendaonline/{id} pass only the id, the dated routes only date and
    // company, and getescalaservico passes neither date nor company. The produtocodigo pattern is
    // listed with and without a trailing slash so both forms reach FindProductByCode. The getcep,
    // produtocodigo and coletadados entries give an empty content type instead of kHtml. The POST
    // rappitoken route reads empresa_id from the request's values instead of the path.
    static const RouteTable table = {
        {"inicio", kHtml, "GET", kAnyCaller, Text([](R) { return CoreHomePage(); })},
        {"promocaorelampago/{empresa_id}/{data}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetFlashPromotions(r.param("data"), "", r.param("empresa_id")); })},
        {"promocaorelampagopdv/{empresa_id}/{codigo}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetFlashPromotionForPos(r.param("codigo"), r.param("empresa_id"), false); })},
        {"integracaocrescevendas", kHtml, "GET", kAnyCaller, Text([](R) { return GetCresceVendasIntegrations(); })},
        {"cupomdesconto/{codigo}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetDiscountCoupon(r.param("codigo")); })},
        {"cupomvalepresente/{codigo}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetGiftVoucherCoupon(r.param("codigo")); })},
        {"getocorrencia/processarcontagem/{id}/{usuario_id}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return ProcessStockCountChecked(r.param("id"), r.param("usuario_id")); })},
        {"processarcontagem/{id}/{usuario_id}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return ProcessStockCount(r.param("id"), r.param("usuario_id")); })},
        {"calcularestoqueocorrencia/{id}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return RecalculateOccurrenceStock(r.param("id")); })},
        // The user id is read and not used.
        {"getescalaservico/{id}/{usuario_id}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetServiceRoster("", r.param("id"), ""); })},
        {"getcep/{cep}", "", "GET", kAnyCaller, Text([](R r) { return GetAddressByCep(r.param("cep")); })},
        {"getpromocaorelampago/{codigo}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return ClaimFlashPromotion(r.param("codigo")); })},
        {"processarpromocaorelampago", kHtml, "POST", kAnyCaller,
         Text([](R r) { return SetFlashPromotionProcessed(r.param("promocaorelampago_id")); })},
        {"getocorrencia/{id}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetOccurrences("", r.param("id"), ""); })},
        {"ocorrencia/{empresa_id}/{data}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetOccurrences(r.param("data"), "", r.param("empresa_id")); })},
        {"pedidoentrada/{empresa_id}/{data}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetOpenPurchaseOrders(r.param("data"), "", r.param("empresa_id")); })},
        {"prevendaonline/{id}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetOnlinePreSales("", r.param("id"), ""); })},
        {"prevendaonline/{empresa_id}/{data}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetOnlinePreSales(r.param("data"), "", r.param("empresa_id")); })},
        {"ocorrencianfe/{id}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetOccurrenceInvoiceKey(r.param("id")); })},
        {"produtocodigo/{codigo}", "", "GET", kAnyCaller,
         Text([](R r) { return FindProductByCode(r.param("codigo")); })},
        {"produtocodigo/{codigo}/", "", "GET", kAnyCaller,
         Text([](R r) { return FindProductByCode(r.param("codigo")); })},
        {"coletadados/{codigo}", "", "GET", kAnyCaller, Text([](R r) { return GetDataCollection(r.param("codigo")); })},
        {"produto/{id}", kHtml, "GET", kAnyCaller, Text([](R r) { return GetProductDetail(r.param("id")); })},
        {"detalheproduto/{id}", kHtml, "GET", kAnyCaller, Text([](R r) { return ProductDetailPage(r.param("id")); })},
        {"viewocorrenciaproduto/{id}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return OccurrencePage(r.param("id")); })},
        {"produtoslocalizacao/{id}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetProductsByLocation(r.param("id")); })},
        {"pessoa/{id}", kHtml, "GET", kAnyCaller, Text([](R r) { return GetPerson(r.param("id")); })},
        {"pessoaempresa/{pessoa}/{empresa}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetPersonCompany(r.param("pessoa"), r.param("empresa")); })},
        {"prevenda", kHtml, "GET", kAnyCaller, Text([](R) { return GetPreSalesForCheckout(); })},
        {"prevenda/{id}", kHtml, "GET", kAnyCaller, Text([](R r) { return GetPreSaleDetail(r.param("id")); })},
        {"rappitoken", kHtml, "POST", kAnyCaller, Text([](R r) { return GetRappiToken(r.param("empresa_id")); })},
        {"getrappitoken/{empresa_id}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetRappiToken(r.param("empresa_id")); })},
        {"listapresente/{id}", kHtml, "GET", kAnyCaller, Text([](R r) { return GetGiftList(r.param("id")); })},
        {"faturarprevenda", kHtml, "POST", kAnyCaller, Text([](R r) {
             // Answers InvoicePreSale's own text, "Y" once stored and exported or an "N|" refusal;
             // the three values come as fields of the POST.
             return InvoicePreSale(r.param("prevenda_id"), r.param("documentocupom_id"), r.param("numeroserie"));
         })},
        {"processarvale", kHtml, "POST", kAnyCaller, Text([](R r) {
             // The amount text goes through ParseVoucherAmount here, before ProcessCreditVoucher
             // runs, so the operation receives the parsed value rather than the raw field.
             return ProcessCreditVoucher(r.param("pessoa_id"), r.param("empresa_id"), r.param("movimentosaida_id"),
                                         ParseVoucherAmount(r.param("valor")));
         })},
        {"processarvalepresente", kHtml, "POST", kAnyCaller, Text([](R r) {
             // The same parsing of valor as the credit voucher route; here the voucher is named by
             // its coupon id.
             return ProcessGiftVoucher(r.param("cupomvalepresente_id"), r.param("movimentosaida_id"),
                                       ParseVoucherAmount(r.param("valor")));
         })},
        {"statusterminalpdv", kHtml, "POST", kAnyCaller,
         Text([](R r) { return ReportTerminalStatus(r, TerminalStatusConnection::kOwn); })},
        {"getcreditopessoa/{empresa_id}/{pessoa_id}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetCustomerCredit(r.param("pessoa_id"), r.param("empresa_id")); })},
        {"getcreditovalepresente/{cupomvalepresente_id}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetGiftVoucherCredit(r.param("cupomvalepresente_id")); })},
        {"getdata/{tabela}/{id}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return GetTableRow(r.param("tabela"), r.param("id")); })},
        {"postdata", kHtml, "POST", kAnyCaller, Text([](R r) {
             // The table name and JSON text come as form fields; once PostTableData returns, the
             // reply is an empty body.
             PostTableData(r.param("jsondata"), r.param("tabela"));
             return std::string();
         })},
        {"exportimg", kHtml, "GET", kAnyCaller, Text([](R) {
             // The export runs inside the request, so the empty reply is sent only after
             // ExportImagesToDisk returns.
             ExportImagesToDisk();
             return std::string();
         })},
        {"upload64file", kHtml, "POST", kAnyCaller, Text([](R r) {
             // File content, file name and table are form fields; the reply is empty text once
             // UploadBase64File returns.
             UploadBase64File(r.param("arquivo"), r.param("nomearquivo"), r.param("tabela"));
             return std::string();
         })},
        {"limitecliente/{empresa_id}/{pessoa_id}", kHtml, "GET", kAnyCaller, Text([](R r) {
             // The limit is fetched first and turned into reply text by CreditLimitText;
             // GetCustomerCreditLimit takes the company before the person, the reverse of
             // GetCustomerCredit above.
             return CreditLimitText(GetCustomerCreditLimit(r.param("empresa_id"), r.param("pessoa_id")));
         })},
        {"versaosistema", kHtml, "GET", kAnyCaller, Text([](R r) { return GetSystemVersion(r.query_param("app")); })},
        {"estoque/{empresa_id}/{estoque_id}", kHtml, "GET", kAnyCaller,
         Spooled([](R r) { return GetProductStock(r.param("empresa_id"), r.param("estoque_id")); })},
        {"listalayouts/{id}", kHtml, "GET", kAnyCaller, Text([](R r) { return ListLayouts(r.param("id")); })},
        {"getlayout/{id}", kHtml, "GET", kAnyCaller, Text([](R r) { return GetLayoutTemplate(r.param("id")); })},
        {"getimageserver/{id}", kHtml, "GET", kAnyCaller, Text([](R r) { return GetPictureText(r.param("id")); })},
        // Redirects to the employee app's store page; no character set.
        {"zeltojobinstall", kHtml, "GET", kAnyCaller, Own([](web::Request&, web::Response& response) {
             // The bundle is installed before the redirect is set, within the same request.
             InstallJobBundle();
             // No body text is returned: the handler sets the redirect on the response itself,
             // which an Own handler does.
             response.Redirect(JobAppStoreAddress());
         })},
        {"produto/preco/externo/{cnpjempresa}/{cnpjfornecedor}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return ExternalPriceQuery(r.param("cnpjEmpresa"), r.param("cnpjFornecedor")); })},
        {"liberacaoremota", kHtml, "GET", kAnyCaller, Text([](R) { return GetTodaysRemoteReleases(); })},
        {"usuarios", kHtml, "GET", kAnyCaller, Text([](R) { return GetRecentUsers(); })},
        {"pessoas", kHtml, "GET", kAnyCaller, Text([](R) { return ListPartnerPeople(); })},
        {"produtoempresa/{empresa}", kHtml, "GET", kAnyCaller,
         Spooled([](R r) { return ListCompanyProducts(r.param("empresa")); })},
        {"relatorionfe/{data_ini}/{data_fim}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return IssuedInvoicesReport(r.param("data_ini"), r.param("data_fim")); })},
        {"relatorionferecebidos/{data_ini}/{data_fim}", kHtml, "GET", kAnyCaller,
         Text([](R r) { return ReceivedInvoicesReport(r.param("data_ini"), r.param("data_fim")); })},
    };
    // Every call returns the same static object.
    return table;
}

}  // namespace zelto
