#include "services/endpoint_kit/one_line_fields.h"

#include "util/text.h"

namespace zelto {

namespace {

bool EndsALine(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Copies `text`, each character `blanked` names written as one blank.
template <typename Blanked>
std::string BlankOut(std::string_view text, Blanked blanked) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = pos;
        const char32_t c = NextCodePoint(text, pos);
        // An invalid byte decodes as U+FFFD: it is no control and is kept.
        if (blanked(c)) {
            out += ' ';
        } else {
            out.append(text, start, pos - start);
        }
    }
    return out;
}

}  // namespace

std::string OneLineField(std::string_view text) { return BlankOut(text, EndsALine); }

std::string ReplyField(std::string_view text) {
    return BlankOut(text, [](char32_t c) { return c == U'|' || EndsALine(c); });
}

std::string FailureReply(std::string_view message) { return "N|" + ReplyField(message); }

}  // namespace zelto
