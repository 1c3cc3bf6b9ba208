// The small steps every route handler takes: store the operation's reply as
// UTF-8 text, and read the token header.
#pragma once

#include <string>

#include "web/http_types.h"

namespace zelto {

// Stores the operation's whole reply text and sets the character set
// "utf-8", as every app and store route answers.
void ReplyUtf8(web::Response& response, std::string text);

// The request header "auth-token" (empty when the request has none).
std::string AuthToken(const web::Request& request);

}  // namespace zelto
