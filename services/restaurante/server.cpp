/*
 * Declares every route of the waiter endpoint in one static table. Each entry holds the path,
 * content type, HTTP method, a caller rule and a reply builder wrapping a lambda. The read routes
 * accept any caller. The four write routes require a session token, and a token of no valid user
 * is answered with "Token Inválido" before the order is read.
 */
#include "services/restaurante/server.h"

#include <string>

#include "data/json/json_reader.h"
#include "services/endpoint_kit/order_input.h"
#include "services/endpoint_kit/replies.h"
#include "services/endpoint_kit/request_body.h"
#include "services/endpoint_kit/route_table.h"
#include "services/restaurante/operations.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

using namespace restaurante;

namespace {

using J = const nlohmann::ordered_json&;

// The write routes answer a token of no valid user before they read anything
// of the order.
constexpr std::string_view kInvalidToken = "Token Inválido";

}  // namespace

const RouteTable& TRestauranteServer::Table() {
    using R = web::Request&;
    // A function-local static is built on the first call, and the same table is returned on every
    // later call.
    static const RouteTable table = {
        {"inicio", kHtml, "GET", kAnyCaller, Text([](R) { return GetRestaurantHomePage(); })},
        {"mesas", "", "GET", kAnyCaller, Text([](R) { return ListTables(); })},
        {"mesa/{id}", "", "GET", kAnyCaller, Text([](R r) { return GetTableOrder(r.param("id")); })},
        {"comandas", "", "GET", kAnyCaller, Text([](R) { return ListTabs(); })},
        {"comanda/{id}", "", "GET", kAnyCaller, Text([](R r) { return GetTabOrder(r.param("id")); })},
        {"produtos", "", "GET", kAnyCaller, Spooled([](R) { return ListProducts(); })},
        {"navegacaocategoria", "", "GET", kAnyCaller,
         Text([](R r) { return GetCategoryNavigation(r.param("categoria_id")); })},
        {"pedido", "", "POST", SessionToken(kInvalidToken), Done([](R r, J item) {
             // The quantity member is passed through WholeQuantity before it reaches AddOrderItem.
             // The table and tab numbers are passed as they stand, and AddOrderItem chooses
             // between them.
             return AddOrderItem(AuthToken(r), JsonMemberText(item, "numeromesa"),
                                 JsonMemberText(item, "numerocomanda"), JsonMemberText(item, "produto_id"),
                                 JsonMemberText(item, "complemento"), WholeQuantity(JsonMember(item, "quantidade")));
         })},
        {"pedidos", "", "POST", SessionToken(kInvalidToken),
         Done([](R r) { return AddOrderItems(AuthToken(r), ReadStreamText(r)); })},
        {"pagamento", "", "POST", SessionToken(kInvalidToken, Refusal::kStatusReply),
         Text([](R r) { return RecordOrderPayment(ReadStreamText(r)); })},
        {"fecharmesa", "", "POST", SessionToken(kInvalidToken),
         Text([](R, J body) { return CloseTable(JsonMemberText(body, "numeromesa")); })},
        {"impressao/{id}", "", "GET", kAnyCaller, Text([](R r) { return OrderReceiptReply(r.param("id")); })},
    };
    return table;
}

}  // namespace zelto
