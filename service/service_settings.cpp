#include "service/service_settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "util/text.h"

namespace zelto {

namespace {

bool ReadFile(const std::string& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    contents = s.str();
    if (!IsValidUtf8(contents)) contents = AnsiToUtf8(contents);
    return true;
}

std::string Unquote(std::string value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::string ReadIniString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& default_value) {
    std::string contents;
    if (!ReadFile(path, contents)) return default_value;
    std::istringstream in(contents);
    std::string line;
    bool seen_section = false;
    bool in_section = false;
    while (std::getline(in, line)) {
        std::string_view text = TrimView(line);
        if (text.empty() || text[0] == ';') continue;
        if (text.front() == '[') {
            if (in_section) break;  // only the first section of the name counts
            size_t close = text.find(']');
            std::string_view name = TrimView(text.substr(1, close == std::string_view::npos ? text.npos : close - 1));
            in_section = !seen_section && EqualsIgnoreCaseAscii(name, section);
            seen_section = seen_section || in_section;
            continue;
        }
        if (!in_section) continue;
        size_t eq = text.find('=');
        if (eq == std::string_view::npos) continue;
        if (EqualsIgnoreCaseAscii(TrimView(text.substr(0, eq)), key))
            return Unquote(std::string(TrimView(text.substr(eq + 1))));
    }
    return default_value;
}

int ReadIniInteger(const std::string& path, const std::string& section, const std::string& key,
                   int default_value) {
    std::string text = ReadIniString(path, section, key, "");
    if (text.empty()) return default_value;
    std::string digits = text;
    bool negative = false;
    if (digits[0] == '-' || digits[0] == '+') {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    int base = 10;
    if (digits.starts_with("$")) {
        base = 16;
        digits.erase(0, 1);
    } else if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits.erase(0, 2);
    }
    if (digits.empty()) return default_value;
    for (char c : digits) {
        bool ok = (c >= '0' && c <= '9') || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!ok) return default_value;
    }
    errno = 0;
    long long value = std::strtoll(digits.c_str(), nullptr, base);
    if (errno != 0) return default_value;
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return default_value;
    return static_cast<int>(value);
}

ServiceNames ReadServiceNames(const std::string& folder) {
    std::string ini = folder + "Config.ini";
    ServiceNames names;
    names.service_name = ReadIniString(ini, "WEBSERVER", "SERVICENAME", kDefaultServiceName);
    names.web_server_name = ReadIniString(ini, "WEBSERVER", "NOMEWEBSERVER", "");
    return names;
}

}  // namespace zelto
