// The small steps every route handler takes: store the operation's reply as
// UTF-8 text, and read the token header.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "web/http_types.h"
#include "web/rest_route.h"

namespace zelto {

// Stores the operation's whole reply text and sets the character set
// "utf-8", as every app and store route answers.
void ReplyUtf8(web::Response& response, std::string text);

// A route table's one-line handler: calls the operation with the request
// (its parameters, headers and body) and answers its text with ReplyUtf8.
web::TRouteProc Text(std::function<std::string(const web::Request&)> operation);

// The request header "auth-token" (empty when the request has none).
std::string AuthToken(const web::Request& request);

// A parameter read as param() reads it (the first of that name, any case;
// empty when absent), but as a view of the request's own decoded value: for
// bodies too large to copy. Valid while the request lives unchanged.
std::string_view FormValueView(const web::Request& request, std::string_view name);

}  // namespace zelto
