#include "data/connection_settings.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <fstream>

#include "data/config_ini.h"
#include "util/program_folder.h"
#include "util/text.h"

namespace zelto {

namespace {

const char* const kDefaultPasswordKey = "Q-RUVNO";

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Exclusive or of each UTF-16 code unit of the text with the key's code unit
// at the same position (the key cycled), except where the two are equal.
std::u16string XorUnits(const std::u16string& text, const std::u16string& key) {
    std::u16string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        char16_t k = key[i % key.size()];
        if (out[i] != k) out[i] = static_cast<char16_t>(out[i] ^ k);
    }
    return out;
}

std::u16string ToUnits(const std::string& utf8) {
    std::u16string out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = NextCodePoint(utf8, pos);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string FromUnits(const std::u16string& units) {
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, u);
    }
    return out;
}

std::string XorCipher(const std::string& text, const std::string& key) {
    if (key.empty()) return text;
    return FromUnits(XorUnits(ToUnits(text), ToUnits(key)));
}

}  // namespace

unsigned ConnectionSettings::Port() const {
    std::string_view t = TrimView(port_text);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size() || value > 65535) return 0;
    return value;
}

std::string ConnectionSettings::Key() const {
    std::string key;
    for (const std::string* part : {&host, &port_text, &database, &user, &password}) {
        key += std::to_string(part->size());
        key += ':';
        key += *part;
    }
    return key;
}

std::string PasswordKey() {
    if (const char* env = std::getenv("ZELTO_DB_PASSWORD_KEY"); env && *env) return env;
    std::ifstream in(GetProgramFolder() + "senha.key", std::ios::binary);
    std::string line;
    if (in && std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty()) return line;
    }
    return kDefaultPasswordKey;
}

std::string DecodeStoredPassword(const std::string& stored) { return XorCipher(stored, PasswordKey()); }
std::string EncodePasswordForStorage(const std::string& password) { return XorCipher(password, PasswordKey()); }

ConnectionSettings ReadConnectionSettings() {
    std::string ini = ReadIniFileText(ConfigIniPath());
    ConnectionSettings s;
    std::string host = FindIniValue(ini, "DADOS", "HOST", "127.0.0.1");
    std::string database = FindIniValue(ini, "DADOS", "BANCO", "");
    s.user = FindIniValue(ini, "DADOS", "USER", "");
    std::string stored = FindIniValue(ini, "DADOS", "SENHA", "");
    s.password = stored.empty() ? std::string() : DecodeStoredPassword(stored);
    s.port_text = FindIniValue(ini, "DADOS", "PORTA", "3306");
    if (FileExists(GetProgramFolder() + "ruvezirad.force")) {
        s.host = "127.0.0.1";
        s.database = "ruvezirad";
    } else {
        s.host = std::move(host);
        s.database = std::move(database);
    }
    return s;
}

}  // namespace zelto
