// Header lines whose names and values the program fixes (the cross-origin
// headers every answer of a context carries, the sandbox policy of route
// answers). Their wire text is built once, blanked of CR, LF and NUL as every
// header is, so an answer takes them with one copy of their lines and no
// other work. Make them once (a static) and add them often.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto::http {

// Where one header sits in a text of header lines ("Name: value\r\n" each).
struct HeaderSpan {
    size_t name_at = 0;
    size_t name_size = 0;
    size_t value_at = 0;
    size_t value_size = 0;
};

// Header text goes out with CR, LF and NUL blanked, so that no text can start
// a header line of its own: appends `text` so to `out`, or blanks what `out`
// holds from `from` on.
void AppendCleanHeaderText(std::string& out, std::string_view text);
void BlankHeaderBreaks(std::string& out, size_t from);

// Appends "name: value\r\n" to `lines`, with CR, LF and NUL blanked in name
// and value so that no text can start a header line of its own; returns
// where the header sits.
HeaderSpan AppendHeaderLine(std::string& lines, std::string_view name, std::string_view value);

class FixedHeaders {
public:
    FixedHeaders(std::initializer_list<std::pair<std::string_view, std::string_view>> headers);
    FixedHeaders(const FixedHeaders&) = delete;
    FixedHeaders& operator=(const FixedHeaders&) = delete;

    // The headers' lines in the order given, as they go on the wire.
    std::string_view Lines() const { return lines_; }
    const std::vector<HeaderSpan>& Spans() const { return spans_; }

private:
    std::string lines_;
    std::vector<HeaderSpan> spans_;
};

}  // namespace zelto::http
