// What the app-service tests run against: a throw-away copy of the demo
// database with the rows the tests rely on, a temporary program folder whose
// Config.ini points at it, the service-wide connection, and (on request) a
// real server with the web context "zelto" on a port of the system's choice.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_database.h"

namespace zelto::web {
class TServer;
class TWebAppContext;
}  // namespace zelto::web

namespace zelto::test {

class AppTestEnv {
public:
    explicit AppTestEnv(const std::string& tag);
    ~AppTestEnv();
    AppTestEnv(const AppTestEnv&) = delete;
    AppTestEnv& operator=(const AppTestEnv&) = delete;

    TestDatabase& Db() { return db_; }
    const std::string& Folder() const { return folder_; }  // ends with "/"
    // Loads the fixture rows again (the tables they fill are emptied first).
    void ResetFixture();
    // True when the server's day is no longer the one the fixture was loaded
    // on: its rows of "today" (the app tokens, valid on their login day only)
    // are a past day's.
    bool FixtureOfAnotherDay() const;

    // Starts the server; `mount` adds the components after the static one.
    void StartServer(void (*mount)(web::TWebAppContext& context));
    uint16_t Port() const;
    void StopServer();

    // Replaces Config.ini (for instance with an unreachable server).
    void WriteConfig(const std::string& text);
    void RestoreConfig();

    // The lines of every day's log file, the oldest day first (LoggedLines).
    std::vector<std::string> LogLines() const;

private:
    TestDatabase db_;
    std::string folder_;
    std::string fixture_day_;  // the server's day as the fixture was last loaded
    std::shared_ptr<web::TServer> server_;
};

// One env for the whole test binary, started on first use with the
// components `mount` adds; when the binary's tests end its server stops, its
// database is dropped and its folder removed. A suite that asks for it on
// another day than its fixture was loaded on (a run that crosses midnight)
// gets the fixture loaded again.
AppTestEnv& SharedAppTestEnv(const std::string& tag, void (*mount)(web::TWebAppContext& context));

// The fixture: companies, people, users and tokens, categories and products,
// payment conditions, settings. Ids are readable texts.
const std::string& FixtureSql();
// The tables the fixture fills or the tests write; emptied before loading it.
const std::vector<std::string>& FixtureTables();

}  // namespace zelto::test
