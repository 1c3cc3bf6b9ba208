/*
 * Defines the example endpoints that the routing tests call over HTTP. TExampleServer::Init runs
 * the base Init and then registers one table of routes. Each route has a template, a required
 * Accept type (empty for none), a method and a member handler. The handlers answer in utf-8
 * through Reply, echo placeholders and parameters, or throw to show how failures are answered.
 * Upload gathers multipart parts through a per-part callback, and TDuplicateServer registers two
 * clashing templates so that its Init fails.
 */
#include "tests/web/framework/support/example_server.h"

#include <sstream>
#include <stdexcept>

#include "web/file_upload_helper.h"
#include "web/http/request.h"
#include "web/http/response.h"
#include "web/web_exception.h"

namespace zelto::web::test {

void TExampleServer::Init(const IWebComponentConfig& config) {
    TRestfulComponent::Init(config);
    // The two produtocodigo rows differ only in the trailing slash, and the tests show that each
    // template is matched only by its own form.
    Routes({
        {"inicio",                  "",          "GET",  Handler(&TExampleServer::Inicio)},
        {"pessoa/{id}",             "text/html", "GET",  Handler(&TExampleServer::Pessoa)},
        {"produtocodigo/{codigo}/", "",          "GET",  Handler(&TExampleServer::ComBarra)},
        {"produtocodigo/{codigo}",  "",          "GET",  Handler(&TExampleServer::SemBarra)},
        {"param/{id}",              "",          "GET",  Handler(&TExampleServer::Param)},
        {"latin",                   "",          "GET",  Handler(&TExampleServer::Latin)},
        {"falha",                   "",          "GET",  Handler(&TExampleServer::Falha)},
        {"falhajson",               "",          "GET",  Handler(&TExampleServer::FalhaJson)},
        {"mesas",                   "text/html", "POST", Handler(&TExampleServer::Mesas)},
        {"gravar",                  "",          "POST", Handler(&TExampleServer::Gravar)},
        {"upload",                  "",          "POST", Handler(&TExampleServer::Upload)},
    });
}

namespace {

// Sets utf-8, because an answer without a character set goes out in ISO-8859-1, as Latin shows.
void Reply(Response& response, std::string text) {
    response.set_content(std::move(text));
    response.set_char_set("utf-8");
}

}  // namespace

void TExampleServer::Inicio(Request&, Response& response) { Reply(response, "inicio"); }
void TExampleServer::Pessoa(Request& request, Response& response) { Reply(response, "pessoa " + request.param("id")); }
void TExampleServer::ComBarra(Request& request, Response& response) {
    Reply(response, "com barra [" + request.param("codigo") + "]");
}
void TExampleServer::SemBarra(Request& request, Response& response) {
    Reply(response, "sem barra [" + request.param("codigo") + "]");
}
// param("ID") returns the first matching entry regardless of case, and the loop lists every entry
// in order, so the first line shows which entry wins.
void TExampleServer::Param(Request& request, Response& response) {
    std::string lines;
    for (const auto& e : request.params().entries()) lines += e.name + "=" + e.value + "\n";
    Reply(response, "id=" + request.param("ID") + "\n" + lines);
}
// No content type and no character set: the answer goes out in ISO-8859-1.
void TExampleServer::Latin(Request&, Response& response) { response.set_content("ação é €"); }
void TExampleServer::Falha(Request&, Response&) { throw std::runtime_error("Token inválido"); }
// The failure test checks everything set before the throw: the type and header are kept, while the
// status and stream are not.
void TExampleServer::FalhaJson(Request&, Response& response) {
    response.set_content_type("application/json");
    response.set_char_set("utf-8");
    response.AddHeader("X-Partial", "1");
    response.set_status(201);
    response.SetContentStream(std::make_unique<std::istringstream>("{\"ok\":1}"));
    throw NamedException("EConvertError", "valor inválido");
}
void TExampleServer::Mesas(Request&, Response& response) { Reply(response, "mesas"); }
void TExampleServer::Gravar(Request& request, Response& response) { Reply(response, "a=" + request.param("a")); }

void TExampleServer::Upload(Request& request, Response& response) {
    std::string seen;  // per request: a local, never a field
    ProcessMultipartFormData(request, response,
                             [&seen](std::unique_ptr<TMimePartDecoder>& decoder, bool& end, Response&) {
                                 StringSink sink;
                                 std::string field = decoder->FieldName(), file = decoder->FileName();
                                 // Called once per part: ReadBody copies the part's body into
                                 // sink, sets end on the last part, and returns the decoder of the
                                 // next part.
                                 auto next = decoder->ReadBody(sink, end);
                                 seen += field + "|" + file + "|" + sink.Text() + ";";
                                 // The next part's decoder replaces the current one, so the
                                 // following call reads the next part.
                                 decoder = std::move(next);
                             });
    // If the multipart processing set 400, that answer is left as it is.
    if (response.status() == 400) return;
    Reply(response, seen);
}

void TDuplicateServer::Init(const IWebComponentConfig& config) {
    TRestfulComponent::Init(config);
    // Two templates with the same shape, differing only in the placeholder name.
    Path("a/{x}");
    GET([](Request&, Response& response) { response.set_content("x"); });
    Path("a/{y}");
    GET([](Request&, Response& response) { response.set_content("y"); });
}

}  // namespace zelto::web::test
