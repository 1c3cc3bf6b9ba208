/*
 * Registers the restaurant component's routes and adapts each one to a controller function. The
 * GET routes reply with their function's text. The two item routes wrap the operation's error text
 * in a boolean status reply. The write routes pass the "auth-token" header on as the session
 * token. Every reply is sent as UTF-8 through Reply.
 */
#include "services/restaurante/restaurante_server.h"

#include "data/json_reader.h"
#include "data/json_status.h"
#include "services/restaurante/restaurante_controller.h"
#include "services/secure/session_token.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

// The base component is initialised first. Each route then gives its path, its reply content type,
// its HTTP method and its handler. A "{id}" segment is read back through request.param("id").
void TRestauranteServer::Init(const web::IWebComponentConfig& config) {
    TRestfulComponent::Init(config);
    Routes({
        {"inicio",             "text/html", "GET",  Handler(&TRestauranteServer::Inicio)},
        {"mesas",              "",          "GET",  Handler(&TRestauranteServer::Mesas)},
        {"mesa/{id}",          "",          "GET",  Handler(&TRestauranteServer::Mesa)},
        {"comandas",           "",          "GET",  Handler(&TRestauranteServer::Comandas)},
        {"comanda/{id}",       "",          "GET",  Handler(&TRestauranteServer::Comanda)},
        {"produtos",           "",          "GET",  Handler(&TRestauranteServer::Produtos)},
        {"navegacaocategoria", "",          "GET",  Handler(&TRestauranteServer::NavegacaoCategoria)},
        {"pedido",             "",          "POST", Handler(&TRestauranteServer::Pedido)},
        {"pedidos",            "",          "POST", Handler(&TRestauranteServer::Pedidos)},
        {"pagamento",          "",          "POST", Handler(&TRestauranteServer::Pagamento)},
        {"fecharmesa",         "",          "POST", Handler(&TRestauranteServer::FecharMesa)},
        {"impressao/{id}",     "",          "GET",  Handler(&TRestauranteServer::Impressao)},
    });
}

namespace {

void Reply(web::Response& response, std::string text) {
    response.set_content(std::move(text));
    response.set_char_set("utf-8");
}

// The item routes answer the boolean status reply around the operation's
// error text (empty on success).
std::string ItemReply(const std::string& error) {
    // An empty error means success. For example, an error of "Produto não encontrado" becomes a
    // false status carrying that text.
    if (error.empty()) return JsonResultMessage2(true, "Ação efetuada com sucesso");
    return JsonResultMessage2(false, error);
}

std::string Token(const web::Request& request) { return std::string(request.header("auth-token")); }

}  // namespace

void TRestauranteServer::Inicio(web::Request&, web::Response& response) { Reply(response, GetRestaurantHomePage()); }

void TRestauranteServer::Mesas(web::Request&, web::Response& response) { Reply(response, ListTables()); }

void TRestauranteServer::Mesa(web::Request& request, web::Response& response) {
    Reply(response, GetTableOrder(request.param("id")));
}

void TRestauranteServer::Comandas(web::Request&, web::Response& response) { Reply(response, ListTabs()); }

void TRestauranteServer::Comanda(web::Request& request, web::Response& response) {
    Reply(response, GetTabOrder(request.param("id")));
}

void TRestauranteServer::Produtos(web::Request&, web::Response& response) { Reply(response, ListProducts()); }

void TRestauranteServer::NavegacaoCategoria(web::Request& request, web::Response& response) {
    Reply(response, GetCategoryNavigation(request.param("categoria_id")));
}

// The quantity is read as a whole number and converted to Money. An exception raised while adding
// the item, such as a failed table lock, is not caught here.
void TRestauranteServer::Pedido(web::Request& request, web::Response& response) {
    const auto item = ParseJson(ReadStreamText(request));
    const std::string error =
        AddOrderItem(Token(request), JsonMemberText(item, "numeromesa"), JsonMemberText(item, "numerocomanda"),
                     JsonMemberText(item, "produto_id"), JsonMemberText(item, "complemento"),
                     Money(JsonMemberInt(item, "quantidade")));
    Reply(response, ItemReply(error));
}

void TRestauranteServer::Pedidos(web::Request& request, web::Response& response) {
    // An exception from AddOrderItems, such as one for a body that is not an array or is an empty
    // list, passes out of this handler uncaught.
    Reply(response, ItemReply(AddOrderItems(Token(request), ReadStreamText(request))));
}

void TRestauranteServer::Pagamento(web::Request& request, web::Response& response) {
    // The payment operation builds its own reply text, which is sent unchanged.
    Reply(response, RecordOrderPayment(Token(request), ReadStreamText(request)));
}

void TRestauranteServer::FecharMesa(web::Request& request, web::Response& response) {
    const auto body = ParseJson(ReadStreamText(request));
    Reply(response, CloseTable(Token(request), JsonMemberText(body, "numeromesa")));
}

void TRestauranteServer::Impressao(web::Request& request, web::Response& response) {
    // An empty result becomes a false status reading "Pedido não encontrado"; otherwise the
    // receipt is the status message.
    const auto ticket = BuildOrderReceipt(request.param("id"));
    Reply(response, ticket ? JsonResultMessage2(true, *ticket) : JsonResultMessage2(false, "Pedido não encontrado"));
}

}  // namespace zelto
