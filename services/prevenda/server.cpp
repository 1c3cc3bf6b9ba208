#include "services/prevenda/server.h"

#include <functional>
#include <string>

#include "data/json_reader.h"
#include "data/json_status.h"
#include "services/endpoint_kit/replies.h"
#include "services/endpoint_kit/request_body.h"
#include "services/prevenda/controller.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

using namespace prevenda;

namespace {

// The operation's text as it is.
web::TRouteProc Envelope(std::function<std::string(web::Request&)> operation) {
    return [operation = std::move(operation)](web::Request& request, web::Response& response) {
        ReplyUtf8(response, operation(request));
    };
}

// Empty means done: (true, "Ação efetuada com sucesso"); any other text is
// the failure, (false, text).
web::TRouteProc Wrapped(std::function<std::string(web::Request&)> operation) {
    return [operation = std::move(operation)](web::Request& request, web::Response& response) {
        ReplyUtf8(response, DoneOrFailureReply(operation(request)));
    };
}

// The operation's text unchanged; an empty text leaves the answer empty.
web::TRouteProc AsIs(std::function<std::string(web::Request&)> operation) {
    return [operation = std::move(operation)](web::Request& request, web::Response& response) {
        const std::string text = operation(request);
        if (!text.empty()) ReplyUtf8(response, text);
    };
}

CustomerInput CustomerOf(const nlohmann::ordered_json& b) {
    return {JsonMemberText(b, "cpf"),         JsonMemberText(b, "nome"),           JsonMemberText(b, "telefone"),
            JsonMemberText(b, "cep"),         JsonMemberText(b, "endereco"),       JsonMemberText(b, "endereconumero"),
            JsonMemberText(b, "complemento"), JsonMemberText(b, "bairro"),         JsonMemberText(b, "codigocidade"),
            JsonMemberText(b, "email")};
}

PetInput PetOf(const nlohmann::ordered_json& b) {
    return {JsonMemberText(b, "nome"),          JsonMemberText(b, "datanascimento"), JsonMemberText(b, "especie"),
            JsonMemberText(b, "animalraca_id"), JsonMemberText(b, "flagidoso"),      JsonMemberText(b, "flaglesionado"),
            JsonMemberText(b, "flagcardiaco"),  JsonMemberText(b, "flaghepletico"),  JsonMemberText(b, "flagalergico"),
            JsonMemberText(b, "flagoutros"),    JsonMemberText(b, "obs"),            JsonMemberText(b, "animal_id"),
            JsonMemberText(b, "pessoa_id"),     JsonMemberText(b, "restricao")};
}

}  // namespace

void TPrevendaServer::Init(const web::IWebComponentConfig& config) {
    TRestfulComponent::Init(config);
    using R = web::Request&;
    Routes({
        {"inicio", "text/html", "GET", Envelope([](R) { return std::string("<h1>Módulo Pré-Venda</h1>"); })},
        {"pedidos", "", "GET", Envelope([](R r) { return ListPreSales(AuthToken(r)); })},
        {"pedido/{id}", "", "GET", Envelope([](R r) { return GetPreSale(r.param("id")); })},
        {"listaprodutos", "", "GET", Envelope([](R r) { return SearchProductSummary(r.param("busca")); })},
        // "auth-token" is read and not used.
        {"listatabelaprecos", "", "GET", Envelope([](R) { return ListPriceTables(); })},
        {"listaservicos", "", "GET", Envelope([](R r) { return SearchProductSummary(r.param("busca")); })},
        {"produtos", "", "GET", Envelope([](R) { return ListProductSummaries(); })},
        {"pessoa/{id}", "", "GET", Envelope([](R r) { return FindCustomer(r.param("id")); })},
        // These four parse their body here, before the operation runs.
        {"novopedido", "", "POST", Wrapped([](R r) {
             const auto b = ParseJson(ReadStreamText(r));
             return CreatePreSale(AuthToken(r), JsonMemberText(b, "cpf"), JsonMemberText(b, "nome"),
                                  JsonMemberText(b, "telefone"), JsonMemberText(b, "pessoa_id"),
                                  JsonMemberText(b, "tabelapreco_id"));
         })},
        {"ajustapedido", "", "POST", Wrapped([](R r) {
             const auto b = ParseJson(ReadStreamText(r));
             return UpdatePreSaleCustomer(AuthToken(r), JsonMemberText(b, "cpf"), JsonMemberText(b, "nome"),
                                          JsonMemberText(b, "telefone"), JsonMemberText(b, "pessoa_id"),
                                          JsonMemberText(b, "prevenda_id"));
         })},
        {"novocliente", "", "POST",
         Wrapped([](R r) { return SaveCustomer(AuthToken(r), CustomerOf(ParseJson(ReadStreamText(r)))); })},
        // These two hand the body text on; the operation parses it after the token test.
        {"novoitemprevenda", "", "POST", Wrapped([](R r) { return AddPreSaleItem(AuthToken(r), ReadStreamText(r)); })},
        {"removeritemprevenda", "", "POST",
         Wrapped([](R r) { return RemovePreSaleItem(AuthToken(r), ReadStreamText(r)); })},
        {"finalizar/{id}", "", "POST", AsIs([](R r) { return ClosePreSale(AuthToken(r), r.param("id")); })},
        {"gerarpedido/{id}", "", "POST", AsIs([](R r) { return GeneratePreSaleOrder(AuthToken(r), r.param("id")); })},
        {"impressao/{id}", "", "GET",
         Envelope([](R r) { return JsonResultMessage2(true, BuildPreSaleReceipt(r.param("id"))); })},
        {"impressaocompleta/{id}", "", "GET", Wrapped([](R r) { return QueuePreSalePrint(r.param("id")); })},
        {"novoanimal", "", "POST", Wrapped([](R r) { return SavePet(AuthToken(r), PetOf(ParseJson(ReadStreamText(r)))); })},
    });
}

}  // namespace zelto
