// The database settings of section DADOS of Config.ini, taken at every new
// connection so that an edited file takes effect at the next one.
#pragma once

#include <cstdint>
#include <string>

namespace zelto {

struct ConnectionSettings {
    std::string host = "127.0.0.1";
    std::string database;
    std::string user;
    std::string password;  // decoded
    std::string port_text = "3306";

    unsigned Port() const;  // 0 (the client's default port) when the text is not a number
    // Identifies the server, database and login; connections are pooled by it.
    std::string Key() const;
    bool operator==(const ConnectionSettings&) const = default;
};

// HOST, BANCO, USER, SENHA (decoded) and PORTA of section DADOS, with
// "ruvezirad.force" in the program folder sending the connection to
// 127.0.0.1, database "ruvezirad". A missing file or key takes its default.
// The files are read again only when one of them (Config.ini, senha.key,
// ruvezirad.force) changed since the last call, or the key variable did.
ConnectionSettings ReadConnectionSettings();
// How many times the settings were read from their files so far.
uint64_t ConnectionSettingsReads();

// The key SENHA is encoded with. Taken, in this order, from the environment
// variable ZELTO_DB_PASSWORD_KEY, from the first line of the file
// "senha.key" in the program folder, else the key the store's configuration
// tool has always used.
std::string PasswordKey();

// SENHA as stored in Config.ini -> the password (the cipher is its own inverse).
std::string DecodeStoredPassword(const std::string& stored);
std::string EncodePasswordForStorage(const std::string& password);

}  // namespace zelto
