/*
 * Fills a Request from a parsed request and answers the handler's lookups on it. SetStartLine
 * splits the target into path and query; AddHeader packs all header names and values into one
 * buffer addressed by offsets, which headers(), header(), has_header() and cookie() read from;
 * DecodeParameters turns the query and a form body into parameters. Reset and ReleaseBody empty it
 * for the connection's next request while keeping small buffers.
 */
#include "web/http/request.h"

#include "util/text.h"
#include "web/http/header_values.h"
#include "web/http/view_stream.h"

namespace zelto::http {

namespace {

// Splits "a=1&b=2" and adds each pair; a piece without "=" is a name with empty value.
// Each name and value is decoded straight into the text the parameters keep.
void AddFormPairs(std::string_view text, Parameters& params) {
    // Empty pieces, as in "a=1&&b=2" or a trailing "&", are skipped; "a=1&b" gives a="1" then b
    // with an empty value.
    while (!text.empty()) {
        size_t amp = text.find('&');
        std::string_view piece = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (piece.empty()) continue;
        size_t eq = piece.find('=');
        std::string name, value;
        // The name ends at the first "=", so "a=b=c" gives name "a" and value "b=c".
        FormDecode(piece.substr(0, eq), name);
        if (eq != std::string_view::npos) FormDecode(piece.substr(eq + 1), value);
        NormalizeToUtf8(name);
        NormalizeToUtf8(value);
        params.Add(std::move(name), std::move(value));
    }
}

// Owns the stream buffer object but not the bytes it views, so the viewed string must outlive the
// stream.
class OwnedViewStream : public std::istream {
public:
    // The buffer is attached in the body because the istream base is built before buf_ exists.
    explicit OwnedViewStream(std::string_view bytes) : std::istream(nullptr), buf_(bytes) { rdbuf(&buf_); }

private:
    ViewStreamBuf buf_;
};

}  // namespace

Request::Request() = default;
Request::~Request() = default;

void Request::Reset() {
    method_.clear();
    target_.clear();
    path_.clear();
    query_.clear();
    version_ = 11;
    header_bytes_.clear();
    field_refs_.clear();
    fields_.clear();
    fields_stale_ = false;
    params_.Clear();
    ReleaseBody();
    session_store_ = nullptr;
    session_id_.clear();
    client_keep_alive_ = true;
}

bool Request::SetStartLine(std::string_view method, std::string_view target, int version) {
    method_.assign(method);
    target_.assign(target);
    version_ = version;
    std::string_view rest = target;
    // Absolute form ("http://host/path"): the path starts at the first "/" after the authority.
    if (!rest.empty() && rest.front() != '/' && rest != "*") {
        size_t scheme_end = rest.find("://");
        if (scheme_end == std::string_view::npos) return false;
        size_t path_start = rest.find_first_of("/?", scheme_end + 3);
        rest = path_start == std::string_view::npos ? std::string_view("/") : rest.substr(path_start);
        if (rest.front() == '?') {
            query_.assign(rest.substr(1));
            path_.assign(1, '/');
            return true;
        }
    }
    // The fragment is cut before the query is split, so "/a?b#c" gives query "b".
    size_t hash = rest.find('#');
    if (hash != std::string_view::npos) rest = rest.substr(0, hash);
    size_t question = rest.find('?');
    if (question == std::string_view::npos) {
        query_.clear();
    } else {
        query_.assign(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    // Only the path is decoded here; the query stays raw until AddFormPairs.
    if (!PercentDecodePath(rest, path_)) return false;
    // A NUL byte in the decoded path, such as from "%00", rejects the target.
    if (path_.find('\0') != std::string::npos) return false;
    NormalizeToUtf8(path_);
    return true;
}

// Offsets are stored rather than views because appending may move header_bytes_; views are made in
// headers() only after marking them stale.
void Request::AddHeader(std::string_view name, std::string_view value) {
    FieldRef ref;
    ref.name_offset = static_cast<uint32_t>(header_bytes_.size());
    ref.name_size = static_cast<uint32_t>(name.size());
    header_bytes_.append(name);
    ref.value_offset = static_cast<uint32_t>(header_bytes_.size());
    ref.value_size = static_cast<uint32_t>(value.size());
    header_bytes_.append(value);
    field_refs_.push_back(ref);
    fields_stale_ = true;
}

// Rebuilt only after an AddHeader, so the vector and its views stay as they are until the next
// AddHeader or Reset.
const std::vector<HeaderField>& Request::headers() const {
    if (fields_stale_) {
        fields_.clear();
        const char* base = header_bytes_.data();
        for (const FieldRef& ref : field_refs_) {
            fields_.push_back(HeaderField{std::string_view(base + ref.name_offset, ref.name_size),
                                          std::string_view(base + ref.value_offset, ref.value_size)});
        }
        fields_stale_ = false;
    }
    return fields_;
}

std::string_view Request::header(std::string_view name) const {
    const char* base = header_bytes_.data();
    for (const FieldRef& ref : field_refs_) {
        // Comparing sizes first skips the case-insensitive compare for names of another length.
        if (ref.name_size == name.size() && EqualsIgnoreCaseAscii(std::string_view(base + ref.name_offset, ref.name_size), name)) {
            return std::string_view(base + ref.value_offset, ref.value_size);
        }
    }
    return std::string_view();
}

bool Request::has_header(std::string_view name) const {
    const char* base = header_bytes_.data();
    for (const FieldRef& ref : field_refs_) {
        if (ref.name_size == name.size() && EqualsIgnoreCaseAscii(std::string_view(base + ref.name_offset, ref.name_size), name)) {
            return true;
        }
    }
    return false;
}

std::string_view Request::media_type() const { return MediaTypeOf(content_type()); }

std::string_view Request::cookie(std::string_view name) const {
    const char* base = header_bytes_.data();
    for (const FieldRef& ref : field_refs_) {
        // Every Cookie header is searched; pairs split at ";" and are trimmed, and cookie names
        // match case-sensitively, unlike header names: 'a=1; b="x"' gives "x" for b, quotes
        // stripped.
        if (!EqualsIgnoreCaseAscii(std::string_view(base + ref.name_offset, ref.name_size), "Cookie")) continue;
        std::string_view list(base + ref.value_offset, ref.value_size);
        while (!list.empty()) {
            size_t semicolon = list.find(';');
            std::string_view pair = TrimView(list.substr(0, semicolon));
            list = semicolon == std::string_view::npos ? std::string_view() : list.substr(semicolon + 1);
            size_t eq = pair.find('=');
            if (eq == std::string_view::npos) continue;
            if (TrimView(pair.substr(0, eq)) != name) continue;
            std::string_view value = TrimView(pair.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            return value;
        }
    }
    return std::string_view();
}

// Parses the query afresh into a temporary list on each call, so form fields and placeholders in
// params_ are never seen.
std::string Request::query_param(std::string_view name) const {
    Parameters query;
    AddFormPairs(query_, query);
    return query.Get(name);
}

// Query pairs go in before body pairs, so Get prefers a query value over a form value of the same
// name.
void Request::DecodeParameters() {
    AddFormPairs(query_, params_);
    if (!body_.empty() && EqualsIgnoreCaseAscii(media_type(), "application/x-www-form-urlencoded")) {
        AddFormPairs(body_, params_);
    }
}

void Request::ReleaseBody() {
    constexpr size_t kKeptBodyCapacity = 64 * 1024;
    if (body_.capacity() > kKeptBodyCapacity) {
        // Swapping with a fresh string gives the memory back, which clear() would keep.
        std::string().swap(body_);
    } else {
        body_.clear();
    }
}

// No copy is made: the stream reads body_ in place.
std::unique_ptr<std::istream> Request::OpenBody() const { return std::make_unique<OwnedViewStream>(body_); }

void Request::SetRemote(const IpAddress& ip, uint16_t port) {
    // The address text is rebuilt only when the IP changes; the empty check covers the first call,
    // when the IP may still equal its default.
    if (!(ip == remote_ip_) || remote_address_.empty()) {
        remote_ip_ = ip;
        remote_address_ = ip.ToString();
    }
    remote_port_ = port;
}

void Request::SetLocal(const IpAddress& ip, uint16_t port) {
    if (!(ip == local_ip_) || local_address_.empty()) {
        local_ip_ = ip;
        local_address_ = ip.ToString();
    }
    local_port_ = port;
}

void Request::SetSession(SessionStore* store, std::string id) {
    session_store_ = store;
    session_id_ = std::move(id);
}

}  // namespace zelto::http
