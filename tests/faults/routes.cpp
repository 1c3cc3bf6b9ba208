/*
 * Builds the fixed table of routes the fault tests drive, one entry per endpoint, each pairing a
 * request builder with two predicates that sort an Answer into the route's own answer or its
 * refusal. Writes also return a key and an SQL count query. Each key joins a per-route prefix with
 * the call's number, and the query matches that prefix, so every acknowledged write can be found
 * among the stored rows. Helpers compose raw HTTP/1.1 text and test status codes and body
 * fragments. The table is a function-local static built on first call, so the reference Load keeps
 * stays valid.
 */
#include "tests/faults/routes.h"

#include <cctype>
#include <string>

namespace zelto::test {

namespace {

std::string Request(const std::string& method, const std::string& path, const std::string& headers = "",
                    const std::string& body = "") {
    std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers;
    // Only POST gets a Content-Length, which counts bytes. For the body {"nome":"FP7"} it is
    // "Content-Length: 14".
    if (method == "POST") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

constexpr const char* kForm = "Content-Type: application/x-www-form-urlencoded\r\n";
constexpr const char* kJson = "Content-Type: application/json\r\n";

// A substring test on the raw body with no JSON parsing, so a fragment only matches if its spacing
// is exactly as written.
bool Has(const Answer& a, const char* text) { return a.body.find(text) != std::string::npos; }
bool Ok(const Answer& a) { return a.status == 200; }
// An escaped failure: the 500 answer "class: message".
// The JSON replies' success, as true or as 1.
bool Success(const Answer& a) { return Ok(a) && (Has(a, "\"success\":true") || Has(a, "\"success\":1")); }
// A list read that found no rows, which is an answer too.
bool SuccessOrNone(const Answer& a) {
    // The no-rows reply must match byte for byte. A 200 with "success":0 and any other message is
    // not an answer, and StatusFailure counts it as a refusal.
    return Success(a) || (Ok(a) && a.body == "{\"success\":0,\"message\":\"Nenhum dado encontrado\"}");
}
// A 500 with an empty body is neither an answer nor a refusal under these predicates, so it counts
// as wrong.
bool Failure500(const Answer& a) { return a.status == 500 && !a.body.empty(); }
// The JSON status replies: {"success":false,...} (or 0), or the 500 answer.
bool StatusFailure(const Answer& a) {
    return Failure500(a) || (Ok(a) && (Has(a, "\"success\":false") || Has(a, "\"success\":0")));
}

// Keys of one kind: "F" and the call's number.
std::string Key(const char* prefix, long number) { return std::string(prefix) + std::to_string(number); }

// Counts by key of the rows whose key starts with the prefix.
std::string CountSql(const std::string& table, const std::string& column, const std::string& prefix) {
    // The prefix is pasted into the LIKE pattern. With "FW" this gives one (key, count) row per
    // distinct FW key. Two routes write statusterminalpdv, under FC and FB, so each counts only
    // its own rows.
    return "select " + column + ", count(*) from " + table + " where " + column + " like '" + prefix +
           "%' group by " + column;
}

}  // namespace

const std::vector<Route>& FaultRoutes() {
    // The order is significant: client i begins at route i.
    static const std::vector<Route> routes = {
        {"restaurante mesas",
         [](int, long) { return Call{Request("GET", "/zelto/restaurante/mesas"), ""}; },
         Success, Failure500, ""},
        {"restaurante pedido",
         [](int client, long n) {
             // A table per client: the writes wait on no one else's order.
             const std::string body = "{\"numeromesa\":\"" + std::to_string(100 + client) +
                                      "\",\"produto_id\":\"PR-COCA\",\"quantidade\":1,\"complemento\":\"" +
                                      Key("FW", n) + "\"}";
             // The key FW n rides in "complemento", which is the complementoproduto column the
             // count reads.
             return Call{Request("POST", "/zelto/restaurante/pedido", std::string(kJson) + "auth-token: TOK-ANA\r\n",
                                 body),
                         Key("FW", n)};
         },
         Success, StatusFailure,
         CountSql("pedidoproduto", "complementoproduto", "FW")},
        {"core produto",
         [](int, long) { return Call{Request("GET", "/zelto/core/produto/PR-COCA", "Accept: text/html\r\n"), ""}; },
         [](const Answer& a) { return Ok(a) && Has(a, "PR-COCA"); }, Failure500, ""},
        {"core statusterminalpdv",
         [](int, long n) {
             // The key travels as the terminal field. This route uses caixa 001, while the bridge
             // route uses 002.
             return Call{Request("POST", "/zelto/core/statusterminalpdv", std::string(kForm) + "Accept: text/html\r\n",
                                 "empresa_id=E1&cnpj=11222333000181&numerocaixa=001&versao=1.0&terminal=" +
                                     Key("FC", n)),
                         Key("FC", n)};
         },
         [](const Answer& a) { return Ok(a) && a.body == "Y"; }, [](const Answer& a) {
             // A 200 body starting with "N" is a refusal. Any other 200 body except exactly "Y" is
             // wrong.
             return Failure500(a) || (Ok(a) && a.body.starts_with("N"));
         },
         CountSql("statusterminalpdv", "terminal", "FC")},
        {"bridge getidcarga",
         [](int, long) { return Call{Request("GET", "/zelto/bridge/getidcarga/00000000000000/GERAL"), ""}; },
         [](const Answer& a) { return Ok(a) && a.body.starts_with("N|Nenhuma carga"); },
         [](const Answer& a) { return Failure500(a) || (Ok(a) && a.body.starts_with("N|")); }, ""},
        {"bridge statusterminalpdv",
         [](int, long n) {
             return Call{Request("POST", "/zelto/bridge/statusterminalpdv",
                                 std::string(kForm) + "Accept: text/html\r\n",
                                 "empresa_id=E1&cnpj=11222333000181&numerocaixa=002&versao=1.0&terminal=" +
                                     Key("FB", n)),
                         Key("FB", n)};
         },
         [](const Answer& a) { return Ok(a) && a.body == "Y"; }, [](const Answer& a) {
             return Failure500(a) || (Ok(a) && a.body.starts_with("N"));
         },
         CountSql("statusterminalpdv", "terminal", "FB")},
        {"secure token",
         [](int, long) { return Call{Request("POST", "/zelto/secure/token", "auth-token: TOK-ANA\r\n"), ""}; },
         [](const Answer& a) { return Ok(a) && Has(a, "U-ANA"); }, StatusFailure, ""},
        {"secure coletadados",
         [](int, long n) {
             // The key is sent as "description", and the count looks for it in column nome.
             const std::string body = "{\"id\":12,\"userId\":\"F-COL\",\"description\":\"" + Key("FS", n) +
                                      "\",\"items\":[{\"sku\":\"7891\",\"value\":2.5}]}";
             return Call{Request("POST", "/zelto/secure/coletadados", "auth-token: F-COL-TOKEN\r\n", body),
                         Key("FS", n)};
         },
         Success, StatusFailure,
         CountSql("coletadados", "nome", "FS")},
        {"jobs produto/lista",
         [](int, long) {
             return Call{Request("POST", "/zelto/jobs/produto/lista", kForm, "categoria_id=&token=x"), ""};
         },
         SuccessOrNone, StatusFailure, ""},
        {"jobs ocorrenciaproduto/incluir",
         [](int, long n) {
             // The JSON goes inside a form field, so it is percent-encoded below before being
             // sent.
             const std::string data =
                 "{\"data\":{\"ocorrenciaproduto\":{\"ocorrenciaproduto_id\":\"" + Key("FJ", n) +
                 "\",\"flagfinalidade\":\"4\",\"nome\":\"F\",\"empresa_id\":\"E1\",\"pessoa_id\":\"P-ANA\","
                 "\"usuario_id\":\"U-ANA\"},"
                 "\"ocorrenciaprodutoitem\":[{\"produto_id\":\"PR-COCA\",\"quantidade\":1}]}}";
             std::string encoded;
             // Every byte that is not alphanumeric becomes %XX in uppercase hex. For example, '{'
             // becomes "%7B", '"' becomes "%22" and '_' becomes "%5F".
             for (unsigned char c : data) {
                 static const char* hex = "0123456789ABCDEF";
                 if (std::isalnum(c)) encoded += static_cast<char>(c);
                 else encoded += std::string("%") + hex[c >> 4] + hex[c & 15];
             }
             // This route carries its token in the form body, not in a header.
             return Call{Request("POST", "/zelto/jobs/ocorrenciaproduto/incluir", kForm,
                                 "token=TOK-BRU&data=" + encoded),
                         Key("FJ", n)};
         },
         [](const Answer& a) { return Ok(a) && a.body == "{\"success\":1}"; }, StatusFailure,
         CountSql("ocorrenciaproduto", "ocorrenciaproduto_id", "FJ")},
        {"prevenda pedidos",
         [](int, long) { return Call{Request("GET", "/zelto/prevenda/pedidos", "auth-token: TOK-ANA\r\n"), ""}; },
         SuccessOrNone, StatusFailure, ""},
        {"prevenda novopedido",
         [](int, long n) {
             // The key is sent as "nome", and the count reads column nomepessoa.
             return Call{Request("POST", "/zelto/prevenda/novopedido", std::string(kJson) + "auth-token: TOK-ANA\r\n",
                                 "{\"nome\":\"" + Key("FP", n) + "\"}"),
                         Key("FP", n)};
         },
         Success, StatusFailure,
         CountSql("prevenda", "nomepessoa", "FP")},
    };
    return routes;
}

}  // namespace zelto::test
