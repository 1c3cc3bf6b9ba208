#include "web/http/fixed_headers.h"

namespace zelto::http {

namespace {

void AppendClean(std::string& out, std::string_view text) {
    const size_t start = out.size();
    out.append(text);
    for (size_t i = start; i < out.size(); ++i) {
        const char c = out[i];
        if (c == '\r' || c == '\n' || c == '\0') out[i] = ' ';
    }
}

}  // namespace

HeaderSpan AppendHeaderLine(std::string& lines, std::string_view name, std::string_view value) {
    HeaderSpan span;
    span.name_at = lines.size();
    span.name_size = name.size();
    AppendClean(lines, name);
    lines.append(": ");
    span.value_at = lines.size();
    span.value_size = value.size();
    AppendClean(lines, value);
    lines.append("\r\n");
    return span;
}

FixedHeaders::FixedHeaders(std::initializer_list<std::pair<std::string_view, std::string_view>> headers) {
    spans_.reserve(headers.size());
    for (const auto& [name, value] : headers) spans_.push_back(AppendHeaderLine(lines_, name, value));
}

}  // namespace zelto::http
