/*
 * Builds the connection settings from the INI's DADOS section and decodes the stored password with
 * a key taken from the environment, a key file or a built-in fallback. It also derives the numeric
 * port and the pool key from those settings.
 */
#include "data/connection_settings.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <fstream>

#include "data/config_ini.h"
#include "util/cipher.h"
#include "util/program_folder.h"
#include "util/text.h"

namespace zelto {

namespace {

const char* const kDefaultPasswordKey = "Q-RUVNO";

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// The text is trimmed, then only a full run of decimal digits up to 65535 is accepted. Empty,
// signed, partly numeric or larger text gives 0: for example " 3306 " gives 3306 and "3306x" gives
// 0.
unsigned ConnectionSettings::Port() const {
    std::string_view t = TrimView(port_text);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size() || value > 65535) return 0;
    return value;
}

// Each part carries its length as a prefix, so different splits cannot collide. Host "ab" with
// port "c" gives "2:ab1:c…", while host "a" with port "bc" gives "1:a2:bc…".
std::string ConnectionSettings::Key() const {
    std::string key;
    for (const std::string* part : {&host, &port_text, &database, &user, &password}) {
        key += std::to_string(part->size());
        key += ':';
        key += *part;
    }
    return key;
}

// The first source that is not empty wins: the environment variable, then the trimmed first line
// of senha.key in the program folder, then the built-in key.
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

// Encoding and decoding make the same call with the same key.
std::string DecodeStoredPassword(const std::string& stored) { return XorCipherText(stored, PasswordKey()); }
std::string EncodePasswordForStorage(const std::string& password) {
    return XorCipherText(password, PasswordKey());
}

ConnectionSettings ReadConnectionSettings() {
    std::string ini = ReadIniFileText(ConfigIniPath());
    ConnectionSettings s;
    std::string host = FindIniValue(ini, "DADOS", "HOST", "127.0.0.1");
    std::string database = FindIniValue(ini, "DADOS", "BANCO", "");
    s.user = FindIniValue(ini, "DADOS", "USER", "");
    std::string stored = FindIniValue(ini, "DADOS", "SENHA", "");
    // An empty stored password stays empty and is never passed through the decoder.
    s.password = stored.empty() ? std::string() : DecodeStoredPassword(stored);
    s.port_text = FindIniValue(ini, "DADOS", "PORTA", "3306");
    // When ruvezirad.force exists in the program folder, host and database are forced. User,
    // password and port still come from the INI.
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
