// Throw-away databases on the project's private MariaDB server for tests.
//
// The test command loads db/schema.sql, db/functions.sql and db/demo.sql once
// into the template database "zelto_template"; each TestDatabase clones it
// (tables, rows, views, stored routines and triggers) into a database of its own, so every
// suite starts from the same known state and suites can run in parallel. A template
// loaded another day gives copies whose demo rows are loaded again, dated the day
// of the copy (tests/support/template_of_today.h).
#pragma once

#include <string>

namespace zelto::test {

struct ServerSettings {
    std::string host = "127.0.0.1";
    unsigned port = 33061;
    std::string user = "zelto";
    std::string password = "zelto";
};

// From ZELTO_DB_HOST, ZELTO_DB_PORT, ZELTO_DB_USER, ZELTO_DB_PASSWORD; defaults above.
ServerSettings TestServer();

class TestDatabase {
public:
    // Creates "zt_<tag>_<pid>_<n>" as a copy of the template (or empty when
    // `empty` is set). Fails the test run with a clear message when the
    // private server is not running.
    explicit TestDatabase(const std::string& tag, bool empty = false);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& Name() const { return name_; }
    const ServerSettings& Server() const { return server_; }
    // Runs statements (several, separated by ";") in this database; throws on failure.
    void Execute(const std::string& sql) const;
    // First column of the first row, or "<null>"; throws on failure.
    std::string Scalar(const std::string& sql) const;
    // The sessions the database server itself counts in this database, the
    // asking one left out: what the service really holds open there.
    size_t SessionsOnServer() const;
    // Writes a Config.ini for this database into `folder` (section DADOS,
    // password stored encoded as the service reads it) and returns its path.
    std::string WriteConfigIni(const std::string& folder, const std::string& extra_sections = "") const;

private:
    ServerSettings server_;
    std::string name_;
};

// Runs SQL on the server without a default database; throws on failure.
void ExecuteOnServer(const std::string& sql);

// Kills the session `id` and waits until the server's process list no longer
// holds it: the server answers KILL before the killed session has ended and
// given up its named locks. False when it is still there after 30 s.
bool KillSessionAndAwaitGone(unsigned long id);

}  // namespace zelto::test
