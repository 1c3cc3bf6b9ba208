// A MariaDB server of the fault tests' own: its own data folder, socket and
// port (scripts/db.sh with ZELTO_DB_DIR in a temporary folder), so that
// stopping, killing and locking it touches no other test. It holds the demo
// store with the app fixture in database "faults", and a login of the
// service's own, so the service's sessions are told from the tests'.
#pragma once

#include <mysql.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace zelto::test {

class OwnServer {
public:
    // Starts the server and loads the database (a few seconds).
    OwnServer();
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    void Stop();
    void Start();
    int Port() const { return port_; }
    static constexpr const char* kDatabase = "faults";
    static constexpr const char* kServiceUser = "zelto_svc";
    static constexpr const char* kServicePassword = "svc";

private:
    void Script(const std::string& arguments) const;

    TempFolder folder_;
    int port_ = 0;
    bool running_ = false;
};

// One session of the tests on the own server (user zelto, database
// "faults"), for SQL that must hold what it takes (LOCK TABLES).
class TestSession {
public:
    explicit TestSession(int port);
    ~TestSession();
    TestSession(const TestSession&) = delete;
    TestSession& operator=(const TestSession&) = delete;

    // Runs statements (several separated by ";"); throws on failure.
    void Run(const std::string& sql);
    // The first column of the first row; "<null>" for null or no row.
    std::string Scalar(const std::string& sql);
    // The first two columns of every row.
    std::vector<std::pair<std::string, std::string>> Pairs(const std::string& sql);

private:
    MYSQL* mysql_;
};

// The same on a session of its own each call: nothing held between calls.
std::string ScalarOn(int port, const std::string& sql);
void RunOn(int port, const std::string& sql);

}  // namespace zelto::test
