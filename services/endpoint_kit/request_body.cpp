// Request bodies as text. The apps send UTF-8; some older clients send
// Windows-1252 (the code page of their machines), which is recognised by
// not being valid UTF-8.
#include <iterator>

#include "services/endpoint_kit/request_body.h"
#include "util/text.h"
#include "util/windows1252.h"
#include "web/http/request.h"

namespace zelto {

namespace {

// Valid UTF-8 (what the apps send) goes through without a copy.
std::string BytesToText(std::string bytes) {
    if (IsValidUtf8(bytes)) return bytes;
    return Windows1252ToUtf8(bytes);
}

}  // namespace

std::string BodyBytesToText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Windows1252ToUtf8(bytes);
}

std::string ReadStreamText(std::istream* stream) {
    if (stream == nullptr) return "";
    stream->clear();
    stream->seekg(0, std::ios::end);
    std::streamoff size = stream->tellg();
    stream->seekg(0);
    if (size < 0 || !*stream) {
        // Not seekable: read it as it comes.
        stream->clear();
        return BytesToText(std::string(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>()));
    }
    // A stream that can tell its size is read in one piece into a text of that size.
    std::string bytes(static_cast<size_t>(size), '\0');
    stream->read(bytes.data(), size);
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(stream->gcount(), 0)));
    return BytesToText(std::move(bytes));
}

std::string ReadStreamText(http::Request& request) { return BytesToText(request.TakeBody()); }

}  // namespace zelto
