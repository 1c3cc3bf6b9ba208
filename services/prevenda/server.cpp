/*
 * Maps each route name to its HTTP method, token rule and handler. Every GET route uses kAnyCaller
 * and every POST route uses kWriterToken. Each handler only picks its arguments out of the request
 * (path parameters through r.param, the auth token, or members of the parsed JSON body) and passes
 * them to a pre-sale operation. Text, Spooled, Done or TextOrNothing then turns that operation's
 * text into the reply. The table is built on the first call to Table and shared by every later
 * call.
 */
#include "services/prevenda/server.h"

#include <string>

#include "data/json/json_reader.h"
#include "data/json/json_status.h"
#include "services/endpoint_kit/replies.h"
#include "services/endpoint_kit/request_body.h"
#include "services/endpoint_kit/route_table.h"
#include "services/prevenda/operations.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

using namespace prevenda;

namespace {

using J = const nlohmann::ordered_json&;

// The writes answer a token of no login of today before they read anything
// of the pre-sale.
constexpr TokenRule kWriterToken = TokenOfToday("Token Inválido");

}  // namespace

// Reads no request state, so one table serves every request.
const RouteTable& TPrevendaServer::Table() {
    using R = web::Request&;
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe, so concurrent first requests still build a single table.
    static const RouteTable table = {
        {"inicio", kHtml, "GET", kAnyCaller, Text([](R) { return std::string("<h1>Módulo Pré-Venda</h1>"); })},
        {"pedidos", "", "GET", kAnyCaller, Text([](R r) { return ListPreSales(AuthToken(r)); })},
        {"pedido/{id}", "", "GET", kAnyCaller, Text([](R r) { return GetPreSale(r.param("id")); })},
        {"listaprodutos", "", "GET", kAnyCaller, Text([](R r) { return SearchProductSummary(r.param("busca")); })},
        // "auth-token" is read and not used.
        {"listatabelaprecos", "", "GET", kAnyCaller, Text([](R) { return ListPriceTables(); })},
        {"listaservicos", "", "GET", kAnyCaller, Text([](R r) { return SearchProductSummary(r.param("busca")); })},
        {"produtos", "", "GET", kAnyCaller, Spooled([](R) { return ListProductSummaries(); })},
        {"pessoa/{id}", "", "GET", kAnyCaller, Text([](R r) { return FindCustomer(r.param("id")); })},
        // These four parse their body before the token rule runs.
        {"novopedido", "", "POST", kWriterToken, Done([](R r, J b) {
             // All six arguments are string views, so the member order here must match
             // CreatePreSale's parameters: a swap still compiles and stores one field in another.
             return CreatePreSale(AuthToken(r), JsonMemberText(b, "cpf"), JsonMemberText(b, "nome"),
                                  JsonMemberText(b, "telefone"), JsonMemberText(b, "pessoa_id"),
                                  JsonMemberText(b, "tabelapreco_id"));
         })},
        {"ajustapedido", "", "POST", kWriterToken, Done([](R, J b) {
             // The same positional rule holds here; the pre-sale to change comes from the body's
             // prevenda_id, passed last, and the request itself is not read.
             return UpdatePreSaleCustomer(JsonMemberText(b, "cpf"), JsonMemberText(b, "nome"),
                                          JsonMemberText(b, "telefone"), JsonMemberText(b, "pessoa_id"),
                                          JsonMemberText(b, "prevenda_id"));
         })},
        {"novocliente", "", "POST", kWriterToken, Done([](R, J b) { return SaveCustomer(CustomerOf(b)); })},
        // These two parse their body after the token rule.
        {"novoitemprevenda", "", "POST", kWriterToken,
         Done([](R r) { return AddPreSaleItem(AuthToken(r), ReadStreamText(r)); })},
        {"removeritemprevenda", "", "POST", kWriterToken,
         Done([](R r) { return RemovePreSaleItem(ReadStreamText(r)); })},
        {"finalizar/{id}", "", "POST", kWriterToken, TextOrNothing([](R r) { return ClosePreSale(r.param("id")); })},
        {"gerarpedido/{id}", "", "POST", kWriterToken,
         TextOrNothing([](R r) { return GeneratePreSaleOrder(r.param("id")); })},
        {"impressao/{id}", "", "GET", kAnyCaller,
         Text([](R r) { return JsonResultMessage2(true, BuildPreSaleReceipt(r.param("id"))); })},
        {"impressaocompleta/{id}", "", "GET", kAnyCaller, Done([](R r) { return QueuePreSalePrint(r.param("id")); })},
        {"novoanimal", "", "POST", kWriterToken, Done([](R, J b) { return SavePet(PetOf(b)); })},
    };
    // The reference stays valid for the life of the process.
    return table;
}

}  // namespace zelto
