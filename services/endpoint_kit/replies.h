// The small steps every route handler takes: store the operation's reply as
// UTF-8 text, answer the boolean status reply, read the token header, and the
// error page of the start pages.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "util/text_spool.h"
#include "web/http_types.h"
#include "web/rest_route.h"

namespace zelto {

// Stores the operation's whole reply text and sets the character set
// "utf-8", as every app and store route answers.
void ReplyUtf8(web::Response& response, std::string text);
// The same for a reply held in a spool: a reply that went to a file is sent
// from it (the same bytes, with their length), so no copy is held in memory.
void ReplySpooled(web::Response& response, SpooledText reply);

// The produced type of the routes that browsers and tills read as HTML.
inline constexpr std::string_view kHtml = "text/html";

// The status reply of the routes whose operation answers an error text:
// empty means done, (true, "Ação efetuada com sucesso"); any other text is
// the failure, (false, text).
std::string DoneOrFailureReply(std::string_view error);

// The page a start page shows instead when its query fails: the title, the
// message escaped (a database message may quote a statement) and the
// program version.
std::string StartPageErrorPage(std::string_view title, std::string_view message);

// The request header "auth-token" (empty when the request has none).
std::string AuthToken(const web::Request& request);

// A parameter read as param() reads it (the first of that name, any case;
// empty when absent), but as a view of the request's own decoded value: for
// bodies too large to copy. Valid while the request lives unchanged.
std::string_view FormValueView(const web::Request& request, std::string_view name);

}  // namespace zelto
