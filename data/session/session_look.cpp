#include "data/session/session_look.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace zelto {

namespace {

// Words a statement is searched for (lower-case ASCII, matched without regard
// to case, no two starting with the same letter), and "@". For every byte
// the table says which word may start there: 0 none, 1 "@", 2 + n word n.
struct ScanWords {
    std::array<std::string_view, 6> words{};
    std::array<uint8_t, 256> start{};

    constexpr explicit ScanWords(std::initializer_list<std::string_view> list) {
        size_t n = 0;
        for (std::string_view word : list) {
            // Two words with one first letter would hide one of them.
            if (start[static_cast<unsigned char>(word[0])] != 0) throw "two scan words share a first letter";
            words[n] = word;
            start[static_cast<unsigned char>(word[0])] = static_cast<uint8_t>(2 + n);
            start[static_cast<unsigned char>(word[0] - 32)] = static_cast<uint8_t>(2 + n);
            ++n;
        }
        start['@'] = 1;
    }
};

constexpr ScanWords kUntrackedWords{"lock", "call", "handler"};
constexpr ScanWords kWordsWithRows{"lock", "call", "handler", "temporary", "prepare", "set "};

// Whether the text holds "@" or any of the words, in one pass that looks
// once at each byte: every statement that is not a fixed text is searched.
bool ContainsAtOrWord(std::string_view text, const ScanWords& scan) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t hit = scan.start[static_cast<unsigned char>(text[i])];
        if (hit == 0) continue;
        if (hit == 1) return true;
        const std::string_view word = scan.words[hit - 2];
        if (n - i < word.size()) continue;
        size_t k = 1;
        while (k < word.size()) {
            char d = text[i + k];
            if (d >= 'A' && d <= 'Z') d = static_cast<char>(d + 32);
            if (d != word[k]) break;
            ++k;
        }
        if (k == word.size()) return true;
    }
    return false;
}

}  // namespace

// What the server's state tracker leaves out even for statements without
// rows, judged by the text: user variables assigned outside SET ("select ...
// into @v", "do @v := 1"), named locks (GET_LOCK), table locks, open handlers,
// and whatever a procedure does.
bool SessionLook::Untracked(std::string_view text) { return ContainsAtOrWord(text, kUntrackedWords); }

// The tracker does not report on statements that return rows at all, so
// those are judged by their text alone.
bool SessionLook::WithRows(std::string_view text) { return ContainsAtOrWord(text, kWordsWithRows); }

SessionLook SessionLook::Of(std::string_view text) {
    SessionLook look;
    look.with_rows = WithRows(text);
    look.untracked = Untracked(text);
    return look;
}

}  // namespace zelto
