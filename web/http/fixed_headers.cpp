/*
 * Builds header lines with CR, LF and NUL blanked. FixedHeaders does this once when it is
 * constructed and keeps the text along with each header's span, so an answer copies the text
 * instead of rebuilding it.
 */
#include "web/http/fixed_headers.h"

namespace zelto::http {

void BlankHeaderBreaks(std::string& out, size_t from) {
    for (size_t i = from; i < out.size(); ++i) {
        const char c = out[i];
        if (c == '\r' || c == '\n' || c == '\0') out[i] = ' ';
    }
}

void AppendCleanHeaderText(std::string& out, std::string_view text) {
    const size_t start = out.size();
    out.append(text);
    BlankHeaderBreaks(out, start);
}

HeaderSpan AppendHeaderLine(std::string& lines, std::string_view name, std::string_view value) {
    HeaderSpan span;
    span.name_at = lines.size();
    // Sizes are taken before blanking, which swaps bytes one for one, so they still hold in the
    // text.
    span.name_size = name.size();
    AppendCleanHeaderText(lines, name);
    lines.append(": ");
    span.value_at = lines.size();
    span.value_size = value.size();
    AppendCleanHeaderText(lines, value);
    lines.append("\r\n");
    return span;
}

FixedHeaders::FixedHeaders(std::initializer_list<std::pair<std::string_view, std::string_view>> headers) {
    spans_.reserve(headers.size());
    for (const auto& [name, value] : headers) spans_.push_back(AppendHeaderLine(lines_, name, value));
}

}  // namespace zelto::http
