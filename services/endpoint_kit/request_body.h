// Request bodies as text, read whole from their first byte. The apps send
// UTF-8; some older clients send Windows-1252, which is recognised by not
// being valid UTF-8 and converted.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "web/http_types.h"

namespace zelto {

// The whole body as text. It takes the request's bytes over instead of
// copying them (a large body costs its size once), so a route reads its body
// once: afterwards the request's body is empty.
std::string ReadStreamText(http::Request& request);
// The whole stream from its start as text; no stream gives the empty text.
std::string ReadStreamText(std::istream* stream);
// The same decoding of bytes already read.
std::string BodyBytesToText(std::string_view bytes);

}  // namespace zelto
