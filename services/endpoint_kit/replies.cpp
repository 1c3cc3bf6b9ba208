/*
 * Small answer and request helpers the route handlers share. The reply helpers set the body and
 * the character set "utf-8" on the response, and the readers take the token header or a form value
 * from the request.
 */
#include "services/endpoint_kit/replies.h"

#include "data/json/html_page.h"
#include "data/json/json_status.h"
#include "util/version.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

void ReplyUtf8(web::Response& response, std::string text) {
    response.set_content(std::move(text));
    response.set_char_set("utf-8");
}

void ReplySpooled(web::Response& response, SpooledText reply) {
    // With no file, the spool's text is answered as plain UTF-8 text. With a file, the file itself
    // is handed to the response to send.
    if (!reply.file) return ReplyUtf8(response, std::move(reply.text));
    response.SetContentFile(std::move(reply.file));
    response.set_char_set("utf-8");
}

std::string DoneOrFailureReply(std::string_view error) {
    if (error.empty()) return JsonResultMessage2(true, "Ação efetuada com sucesso");
    return JsonResultMessage2(false, error);
}

std::string StartPageErrorPage(std::string_view title, std::string_view message) {
    // Only the message is escaped; the title goes into the page as it stands.
    return "<html><heading/><body><h2>" + std::string(title) + "</h2><br/><font color=\"red\">Erro: " +
           HtmlEscape(message) + " </font><br/>Versão: " + ProgramVersion() + "</body></html>";
}

std::string AuthToken(const web::Request& request) { return std::string(request.header("auth-token")); }

std::string_view FormValueView(const web::Request& request, std::string_view name) {
    const auto* entry = request.params().Find(name);
    return entry ? std::string_view(entry->value) : std::string_view();
}

}  // namespace zelto
