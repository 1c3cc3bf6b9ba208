// Request bodies as text. The apps send UTF-8; some older clients send
// Latin-1, which is recognised by not being valid UTF-8.
#include <iterator>

#include "services/secure/session_token.h"
#include "util/text.h"
#include "web/http/request.h"

namespace zelto {

std::string BodyBytesToText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Latin1ToUtf8(bytes);
}

std::string ReadStreamText(std::istream* stream) {
    if (stream == nullptr) return "";
    stream->clear();
    stream->seekg(0);
    std::string bytes((std::istreambuf_iterator<char>(*stream)), std::istreambuf_iterator<char>());
    return BodyBytesToText(bytes);
}

std::string ReadStreamText(const http::Request& request) { return BodyBytesToText(request.body()); }

}  // namespace zelto
