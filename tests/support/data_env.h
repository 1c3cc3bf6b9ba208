// A throw-away database with a program folder of its own holding Config.ini,
// for the tests that go through Config.ini like the service does; optionally
// with the service-wide connection open on it. (Header only: binaries that
// include it link the data layer.)
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/session/connection_pool.h"
#include "data/session/shared_connection.h"
#include "tests/support/test_database.h"
#include "util/program_folder.h"

namespace zelto::test {

class DataEnv {
public:
    explicit DataEnv(const std::string& tag, bool empty = false, bool open_shared = false) : db_(tag, empty) {
        char pattern[] = "/tmp/zelto_data_XXXXXX";
        folder_ = mkdtemp(pattern);
        folder_ += "/";
        db_.WriteConfigIni(folder_);
        SetProgramFolder(folder_);
        if (open_shared) OpenSharedConnection();
    }
    ~DataEnv() {
        DisconnectSharedConnection();
        ClearConnectionPool();
        SetProgramFolder("");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // Config.ini as it was made, whatever a test put in its place (a pipe included).
    void RestoreConfig() {
        std::error_code ec;
        std::filesystem::remove(folder_ + "Config.ini", ec);
        db_.WriteConfigIni(folder_);
    }
    TestDatabase& Db() { return db_; }
    const std::string& Folder() const { return folder_; }

private:
    TestDatabase db_;
    std::string folder_;
};

}  // namespace zelto::test
