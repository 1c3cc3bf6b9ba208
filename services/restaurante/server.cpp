#include "services/restaurante/server.h"

#include "data/json_reader.h"
#include "data/json_status.h"
#include "services/endpoint_kit/order_input.h"
#include "services/endpoint_kit/replies.h"
#include "services/endpoint_kit/request_body.h"
#include "services/restaurante/controller.h"
#include "services/endpoint_kit/session_token.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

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

void TRestauranteServer::Inicio(web::Request&, web::Response& response) { ReplyUtf8(response, GetRestaurantHomePage()); }

void TRestauranteServer::Mesas(web::Request&, web::Response& response) { ReplyUtf8(response, ListTables()); }

void TRestauranteServer::Mesa(web::Request& request, web::Response& response) {
    ReplyUtf8(response, GetTableOrder(request.param("id")));
}

void TRestauranteServer::Comandas(web::Request&, web::Response& response) { ReplyUtf8(response, ListTabs()); }

void TRestauranteServer::Comanda(web::Request& request, web::Response& response) {
    ReplyUtf8(response, GetTabOrder(request.param("id")));
}

void TRestauranteServer::Produtos(web::Request&, web::Response& response) { ReplyUtf8(response, ListProducts()); }

void TRestauranteServer::NavegacaoCategoria(web::Request& request, web::Response& response) {
    ReplyUtf8(response, GetCategoryNavigation(request.param("categoria_id")));
}

void TRestauranteServer::Pedido(web::Request& request, web::Response& response) {
    const auto item = ParseJson(ReadStreamText(request));
    const std::string error =
        AddOrderItem(AuthToken(request), JsonMemberText(item, "numeromesa"), JsonMemberText(item, "numerocomanda"),
                     JsonMemberText(item, "produto_id"), JsonMemberText(item, "complemento"),
                     WholeQuantity(JsonMember(item, "quantidade")));
    ReplyUtf8(response, DoneOrFailureReply(error));
}

void TRestauranteServer::Pedidos(web::Request& request, web::Response& response) {
    ReplyUtf8(response, DoneOrFailureReply(AddOrderItems(AuthToken(request), ReadStreamText(request))));
}

void TRestauranteServer::Pagamento(web::Request& request, web::Response& response) {
    ReplyUtf8(response, RecordOrderPayment(AuthToken(request), ReadStreamText(request)));
}

void TRestauranteServer::FecharMesa(web::Request& request, web::Response& response) {
    const auto body = ParseJson(ReadStreamText(request));
    ReplyUtf8(response, CloseTable(AuthToken(request), JsonMemberText(body, "numeromesa")));
}

void TRestauranteServer::Impressao(web::Request& request, web::Response& response) {
    const auto ticket = BuildOrderReceipt(request.param("id"));
    ReplyUtf8(response, ticket ? JsonResultMessage2(true, *ticket) : JsonResultMessage2(false, "Pedido não encontrado"));
}

}  // namespace zelto
