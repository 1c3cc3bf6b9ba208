// A throw-away database with a program folder of its own holding Config.ini,
// for the data-layer tests that go through Config.ini like the service does.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/connection_pool.h"
#include "data/shared_connection.h"
#include "tests/support/test_database.h"
#include "util/program_folder.h"

namespace zelto::test {

class DataEnv {
public:
    explicit DataEnv(const std::string& tag, bool empty = false) : db_(tag, empty) {
        char pattern[] = "/tmp/zelto_datacore_XXXXXX";
        folder_ = mkdtemp(pattern);
        folder_ += "/";
        db_.WriteConfigIni(folder_);
        SetProgramFolder(folder_);
    }
    ~DataEnv() {
        DisconnectSharedConnection();
        ClearConnectionPool();
        SetProgramFolder("");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    TestDatabase& Db() { return db_; }
    const std::string& Folder() const { return folder_; }

private:
    TestDatabase db_;
    std::string folder_;
};

}  // namespace zelto::test
