// The program folder of the benchmarks that read their database from
// Config.ini as the service does. (Header only; link zelto_data.)
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/support/raw_mysql.h"
#include "data/session/connection_settings.h"
#include "util/program_folder.h"

namespace zelto::bench {

// A temporary folder (ending with "/") named from `prefix`, whose Config.ini
// points at `database` on the private server (the ZELTO_DB_* settings), made
// the program folder of this process. The caller removes it.
inline std::string MakeBenchProgramFolder(const std::string& database, const std::string& prefix) {
    const Server server;
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    const std::string folder = pattern + "/";
    std::ofstream(folder + "Config.ini", std::ios::binary)
        << "[DADOS]\r\nHOST=" << server.host << "\r\nPORTA=" << server.port << "\r\nBANCO=" << database
        << "\r\nUSER=" << server.user << "\r\nSENHA=" << EncodePasswordForStorage(server.password) << "\r\n";
    SetProgramFolder(folder);
    return folder;
}

}  // namespace zelto::bench
