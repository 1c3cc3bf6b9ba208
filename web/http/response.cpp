/*
 * Holds an HTTP answer being built and writes it out through an optional sink. The content can be
 * a string, a stream or a file descriptor, and setting one source clears the other two. The
 * content type and its character set are stored apart and joined again for the wire. String
 * content is held as UTF-8 and re-encoded into the declared character set when written. The head
 * goes out once, on the first write of any kind, and each body write then counts toward
 * Content-Length.
 */
#include "web/http/response.h"

#include <algorithm>
#include <stdexcept>

#include "util/text.h"
#include "web/http/header_values.h"

namespace zelto::http {

namespace {

enum class WireCharset { kUtf8, kLatin1, kOther };

// Matches names case-insensitively against a fixed set of spellings. Any other name is kOther and
// is left to ConvertCharset.
WireCharset ClassifyCharset(std::string_view name) {
    if (EqualsIgnoreCaseAscii(name, "utf-8") || EqualsIgnoreCaseAscii(name, "utf8")) return WireCharset::kUtf8;
    if (EqualsIgnoreCaseAscii(name, "ISO-8859-1") || EqualsIgnoreCaseAscii(name, "ISO8859-1") ||
        EqualsIgnoreCaseAscii(name, "latin1") || EqualsIgnoreCaseAscii(name, "latin-1")) {
        return WireCharset::kLatin1;
    }
    return WireCharset::kOther;
}

// UTF-8 -> Latin-1 appended to out; what Latin-1 cannot hold becomes "?".
void AppendLatin1(std::string_view utf8, std::string& out) {
    size_t pos = 0;
    while (pos < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[pos]);
        if (c < 0x80) {
            // Copy the run of ASCII in one go.
            size_t end = pos + 1;
            while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80) ++end;
            out.append(utf8.data() + pos, end - pos);
            pos = end;
            continue;
        }
        // NextCodePoint reads a whole sequence and moves pos past it. For example, "é" (bytes C3
        // A9) becomes the single byte E9, and "€" becomes "?".
        char32_t cp = NextCodePoint(utf8, pos);
        out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
    }
}

}  // namespace

std::string_view ReasonPhrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non-Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 305: return "Use Proxy";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method not allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 422: return "Unprocessable Entity";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        default: return "Unknown";
    }
}

Response::Response() = default;
Response::~Response() = default;

void Response::Reset() {
    status_ = 200;
    reason_.clear();
    content_.clear();
    content_stream_.reset();
    content_file_ = FileDescriptor();
    content_type_.clear();
    char_set_.clear();
    last_modified_.reset();
    content_length_.reset();
    content_disposition_.clear();
    location_.clear();
    custom_header_lines_.clear();
    custom_header_spans_.clear();
    cookies_.clear();
    close_connection_ = false;
    header_written_ = false;
    body_bytes_written_ = 0;
    held_body_bytes_ = 0;
}

// An explicitly set reason wins. Otherwise a status missing from the table answers "Unknown".
std::string_view Response::reason() const { return reason_.empty() ? ReasonPhrase(status_) : std::string_view(reason_); }

void Response::SetContentStream(std::unique_ptr<std::istream> stream) {
    content_stream_ = std::move(stream);
    content_file_ = FileDescriptor();
    content_.clear();
}

void Response::SetContentFile(FileDescriptor file) {
    content_file_ = std::move(file);
    content_stream_.reset();
    content_.clear();
}

void Response::set_content_type(std::string_view type) {
    std::string char_set = HeaderParameter(type, "charset");
    if (char_set.empty()) {
        content_type_.assign(TrimView(type));
        std::string_view media = MediaTypeOf(type);
        // A text type named without a charset is labelled ISO-8859-1, so its content is re-encoded
        // to match. Any other type keeps the char_set_ it already had.
        if (media.size() >= 5 && EqualsIgnoreCaseAscii(media.substr(0, 5), "text/")) char_set_ = "ISO-8859-1";
        return;
    }
    // Keep every parameter but the character set, which has a property of its own.
    content_type_.assign(MediaTypeOf(type));
    std::string_view rest = type.substr(std::min(type.find(';'), type.size()));
    while (!rest.empty()) {
        rest.remove_prefix(1);  // ';'
        size_t next = rest.find(';');
        std::string_view param = TrimView(rest.substr(0, next));
        // rest keeps the ';' that starts the next parameter, and the next pass strips it.
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
        if (param.empty()) continue;
        std::string_view param_name = TrimView(param.substr(0, param.find('=')));
        if (EqualsIgnoreCaseAscii(param_name, "charset")) continue;
        content_type_.append("; ");
        content_type_.append(param);
    }
    char_set_ = std::move(char_set);
}

// Returns whether any Content-Type was written. Without a type, none is written unless there is
// content or a positive explicit length.
bool Response::AppendWireContentType(std::string& out) const {
    if (content_type_.empty()) {
        // A body the handler writes itself (a file after an explicit length)
        // is content too, and gets the same default.
        const bool body_of_its_own = content_length_.has_value() && *content_length_ > 0;
        if (!has_content() && !body_of_its_own) return false;
        out.append("text/html; charset=");
        out.append(char_set_.empty() ? std::string_view("ISO-8859-1") : std::string_view(char_set_));
        return true;
    }
    out.append(content_type_);
    if (!char_set_.empty()) {
        out.append("; charset=");
        out.append(char_set_);
    }
    return true;
}

std::string Response::WireContentType() const {
    std::string out;
    AppendWireContentType(out);
    return out;
}

bool Response::ContentIsSentAsIs() const {
    // Without a charset, only an explicitly typed non-text body goes out as UTF-8 bytes. The
    // untyped default is labelled ISO-8859-1 and is therefore converted.
    if (char_set_.empty()) return !content_type_.empty();  // a non-text type without charset: UTF-8
    return ClassifyCharset(char_set_) == WireCharset::kUtf8;
}

void Response::AppendEncodedContent(std::string& out) const {
    if (ContentIsSentAsIs()) {
        out.append(content_);
        return;
    }
    // An empty char_set_ here means the untyped default, which AppendWireContentType labels
    // ISO-8859-1.
    if (char_set_.empty() || ClassifyCharset(char_set_) == WireCharset::kLatin1) {
        AppendLatin1(content_, out);
        return;
    }
    try {
        out.append(ConvertCharset(content_, "UTF-8", char_set_));
    } catch (const std::exception&) {
        // If conversion throws, the UTF-8 bytes go out under the declared charset label.
        out.append(content_);  // a character set iconv does not know: send the text unchanged
    }
}

std::string Response::EncodedContent() const {
    std::string out;
    AppendEncodedContent(out);
    return out;
}

void Response::Redirect(std::string url) {
    status_ = 302;
    location_ = std::move(url);
}

void Response::AddHeader(std::string_view name, std::string_view value) {
    // Each span records where its name and value lie inside custom_header_lines_.
    custom_header_spans_.push_back(AppendHeaderLine(custom_header_lines_, name, value));
}

void Response::AddHeaders(const FixedHeaders& headers) {
    // FixedHeaders spans are relative to its own lines, so each is shifted by the current length.
    // If 40 bytes are held, a span at 0 becomes 40.
    const size_t base = custom_header_lines_.size();
    custom_header_lines_.append(headers.Lines());
    for (HeaderSpan span : headers.Spans()) {
        span.name_at += base;
        span.value_at += base;
        custom_header_spans_.push_back(span);
    }
}

// Returns the first match, ignoring case, as a view into custom_header_lines_. The view is valid
// only until another header is added. A missing header and an empty value both give an empty view.
std::string_view Response::custom_header(std::string_view name) const {
    const std::string_view lines = custom_header_lines_;
    for (const HeaderSpan& span : custom_header_spans_) {
        if (EqualsIgnoreCaseAscii(lines.substr(span.name_at, span.name_size), name))
            return lines.substr(span.value_at, span.value_size);
    }
    return std::string_view();
}

void Response::WriteHeader() {
    // Safe to call twice. The flag is set even without a sink, so later writes never try to send
    // the head again.
    if (header_written_) return;
    if (sink_) sink_->SendHead(*this);
    header_written_ = true;
}

void Response::WriteBody(std::string_view bytes) {
    // The head goes out before the checks below, so it may already be sent when a throw follows.
    if (!header_written_) WriteHeader();
    // Body writes need an explicit length. The remaining room is length minus what was written,
    // floored at zero. With a length of 10 and 6 written, a 5-byte write throws.
    if (!content_length_ || bytes.size() > *content_length_ - std::min(body_bytes_written_, *content_length_)) {
        throw std::length_error("answer body longer than its Content-Length");
    }
    // held_body_bytes_ is only cleared by Reset, so every piece of one answer counts toward
    // kMostHeldBody.
    if (bytes.size() > kMostHeldBody - held_body_bytes_) {
        throw std::length_error("answer body written in pieces past the bytes a connection holds");
    }
    if (sink_) sink_->SendBody(bytes);
    body_bytes_written_ += bytes.size();
    held_body_bytes_ += bytes.size();
}

void Response::WriteHeaderAndFile(int fd, uint64_t size) {
    // Once the head is out, the length can no longer change and the file just follows.
    if (header_written_) return WriteFile(fd, size);
    // The file's size becomes Content-Length, so the head and the file go to the sink in one call.
    content_length_ = size;
    if (sink_) sink_->SendHeadAndFile(*this, fd, size);
    header_written_ = true;
    body_bytes_written_ += size;
}

void Response::WriteFile(int fd, uint64_t size) {
    if (!header_written_) WriteHeader();
    // Unlike WriteBody, this does not check the bytes against Content-Length. It only adds them to
    // the written count.
    if (sink_) sink_->SendFile(fd, size);
    body_bytes_written_ += size;
}

}  // namespace zelto::http
