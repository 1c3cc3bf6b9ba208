/*
 * Looks up INI values. ReadIniString gets the file as UTF-8 from ReadIniFileText, then
 * FindIniValue scans that text line by line for the key within the named section. Nothing is kept
 * between calls, so each lookup reads and converts the whole file again.
 */
#include "data/session/config_ini.h"

#include <fstream>
#include <iterator>

#include "util/program_folder.h"
#include "util/text.h"

namespace zelto {

std::string FindIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view fallback) {
    std::string_view want_section = TrimView(section), want_key = TrimView(key);
    bool in_section = false, section_seen = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = TrimView(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // A header without a closing bracket takes the rest of the line as its name, so
            // "[Banco" names section Banco.
            std::string_view name = TrimView(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            bool match = EqualsIgnoreCaseAscii(name, want_section);
            // Only the first section of a name is read.
            if (in_section && !match) return std::string(fallback);
            // A repeat of the wanted section turns reading off, so with "[A] x=1 [A] y=2" a lookup
            // of y in A returns the fallback.
            if (match && section_seen) { in_section = false; continue; }
            in_section = match;
            section_seen = section_seen || match;
            continue;
        }
        if (!in_section) continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (!EqualsIgnoreCaseAscii(TrimView(line.substr(0, eq)), want_key)) continue;
        std::string_view value = TrimView(line.substr(eq + 1));
        // Quotes are removed only when they open and close the value, so "a b" becomes a b, while
        // a lone quote is kept.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::string(fallback);
}

std::string ReadIniFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    // With a UTF-8 byte order mark, the mark is dropped and the rest is used unchecked. Without
    // one, the bytes are converted from ANSI only when they are not already valid UTF-8.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) text = bytes.substr(3);
    else if (IsValidUtf8(bytes)) text = std::move(bytes);  // plain ASCII, or saved as UTF-8
    else text = AnsiToUtf8(bytes);
    return text;
}

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view fallback) {
    return FindIniValue(ReadIniFileText(path), section, key, fallback);
}

std::string ConfigIniPath() { return GetProgramFolder() + "Config.ini"; }

}  // namespace zelto
