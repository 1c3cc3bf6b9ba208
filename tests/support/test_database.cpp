/*
 * Gives each test suite its own database on the test server, copied from a template, and runs SQL
 * against it. TestServer builds the connection settings from environment variables; where
 * ZELTO_DB_PORT is unset, the port comes from the server folder's my.cnf. The constructor creates
 * the database and fills it. Both a failed fill and the destructor drop it in the background.
 * Every call opens a fresh connection through Connect and closes it on return, so no connection or
 * session state is shared between calls or threads.
 */
#include "tests/support/test_database.h"

#include "tests/support/template_clone.h"
#include "tests/support/template_of_today.h"

#include <mysql.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "data/session/session_mode.h"
#include "tests/web/http/raw_client.h"
#include "util/cipher.h"

namespace zelto::test {

namespace {


// Lets unique_ptr close the handle on every way out of a function, including the exceptions
// Connect throws after mysql_init.
struct MysqlCloser {
    void operator()(MYSQL* m) const { mysql_close(m); }
};
using MysqlPtr = std::unique_ptr<MYSQL, MysqlCloser>;

MysqlPtr Connect(const ServerSettings& s, const std::string& database) {
    MYSQL* m = mysql_init(nullptr);
    if (!m) throw std::runtime_error("mysql_init failed");
    // Owned before connecting, so a failed connect still frees the handle when the exception
    // leaves.
    MysqlPtr owner(m);
    // Same character set as the databases the constructor creates.
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "latin1");
    // The service's own session mode, whatever the server's: fixtures write as
    // the store's other programs do.
    const std::string init = "SET SESSION sql_mode='" + std::string(kSessionSqlMode) + "'";
    mysql_options(m, MYSQL_INIT_COMMAND, init.c_str());
    // CLIENT_MULTI_STATEMENTS lets Execute and the constructor send several ";"-separated
    // statements as one query; an empty name passes nullptr, so no default database is selected.
    if (!mysql_real_connect(m, s.host.c_str(), s.user.c_str(), s.password.c_str(),
                            database.empty() ? nullptr : database.c_str(), s.port, nullptr,
                            CLIENT_MULTI_STATEMENTS)) {
        throw std::runtime_error("cannot reach the private MariaDB server at " + s.host + ":" +
                                 std::to_string(s.port) + " (start it with scripts/db.sh start): " +
                                 mysql_error(m));
    }
    return owner;
}

void Run(MYSQL* m, const std::string& sql) {
    if (mysql_real_query(m, sql.data(), sql.size()) != 0)
        throw std::runtime_error(std::string("SQL failed: ") + mysql_error(m) + "\n" + sql);
    // Every result set must be consumed before the connection takes another query;
    // mysql_next_result gives 0 while more follow, -1 at the end, and above 0 when a later
    // statement failed.
    do {
        MYSQL_RES* r = mysql_store_result(m);
        if (r) mysql_free_result(r);
        else if (mysql_field_count(m) != 0) throw std::runtime_error(std::string("SQL failed: ") + mysql_error(m));
    } while (mysql_next_result(m) == 0);
    // Catches a failure in a statement after the first, which mysql_real_query does not report.
    if (mysql_errno(m) != 0) throw std::runtime_error(std::string("SQL failed: ") + mysql_error(m) + "\n" + sql);
}

// Only the first result set is read; lengths keep values that hold NUL bytes whole, and SQL NULL
// becomes "<null>".
std::vector<std::vector<std::string>> Rows(MYSQL* m, const std::string& sql) {
    if (mysql_real_query(m, sql.data(), sql.size()) != 0)
        throw std::runtime_error(std::string("SQL failed: ") + mysql_error(m) + "\n" + sql);
    MYSQL_RES* r = mysql_store_result(m);
    std::vector<std::vector<std::string>> rows;
    // A statement without a result set gives no rows.
    if (!r) return rows;
    unsigned n = mysql_num_fields(r);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        unsigned long* len = mysql_fetch_lengths(r);
        std::vector<std::string> values;
        for (unsigned i = 0; i < n; ++i) values.push_back(row[i] ? std::string(row[i], len[i]) : "<null>");
        rows.push_back(std::move(values));
    }
    mysql_free_result(r);
    return rows;
}

std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // A variable set to the empty string counts as unset.
    return v && *v ? v : fallback;
}

// The port the private server was last started on, as scripts/db.sh
// remembers it in its folder's my.cnf, so tests started by hand (plain ctest)
// reach the server that really runs; 33061 when there is none.
std::string RememberedPort() {
    const std::string folder = Env("ZELTO_DB_DIR", ZELTO_SOURCE_DIR "/build/mariadb");
    std::ifstream cnf(folder + "/my.cnf");
    bool in_server = false;
    for (std::string line; std::getline(cnf, line);) {
        // Each section header resets the flag, so "port=" is taken only inside [mysqld]:
        // "[mysqld]" then "port=33062" gives "33062", and a bare "port=" is skipped.
        if (!line.empty() && line[0] == '[') in_server = line.rfind("[mysqld]", 0) == 0;
        else if (in_server && line.rfind("port=", 0) == 0 && line.size() > 5) return line.substr(5);
    }
    return "33061";
}

}  // namespace

ServerSettings TestServer() {
    ServerSettings s;
    s.host = Env("ZELTO_DB_HOST", "127.0.0.1");
    // std::stoul throws std::invalid_argument when the variable is not a number.
    s.port = static_cast<unsigned>(std::stoul(Env("ZELTO_DB_PORT", RememberedPort().c_str())));
    s.user = Env("ZELTO_DB_USER", "zelto");
    s.password = Env("ZELTO_DB_PASSWORD", "zelto");
    return s;
}

void ExecuteOnServer(const std::string& sql) {
    auto m = Connect(TestServer(), "");
    Run(m.get(), sql);
}

bool KillSessionAndAwaitGone(unsigned long id) {
    auto m = Connect(TestServer(), "");
    Run(m.get(), "KILL " + std::to_string(id));
    const std::string still_there =
        "select count(*) from information_schema.processlist where id = " + std::to_string(id);
    // count(*) always yields one row; polling on the killing connection is safe because its own id
    // differs.
    return http::test::Eventually([&] { return Rows(m.get(), still_there)[0][0] == "0"; }, std::chrono::seconds(30));
}

TestDatabase::TestDatabase(const std::string& tag, bool empty) : server_(TestServer()) {
    // Static and atomic, so databases made on any thread of one process get distinct numbers,
    // while the pid separates parallel processes: the third one tagged "sales" in pid 4242 is
    // "zt_sales_4242_2".
    static std::atomic<int> counter{0};
    name_ = "zt_" + tag + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    auto m = Connect(server_, "");
    // Dropping first clears any database left over under the same name.
    Run(m.get(), "DROP DATABASE IF EXISTS `" + name_ + "`; CREATE DATABASE `" + name_ + "` CHARACTER SET latin1");
    if (empty) return;
    try {
        // ZELTO_TEST_TEMPLATE names another template, for trying new database files.
        CopyTemplateAsOfToday(*this, Env("ZELTO_TEST_TEMPLATE", "zelto_template"));
    } catch (...) {
        // A constructor that throws gets no destructor run, so the half-filled database is dropped
        // here before the original exception is rethrown.
        DropDatabaseInBackground(server_, name_);
        throw;
    }
}

TestDatabase::~TestDatabase() { DropDatabaseInBackground(server_, name_); }

void TestDatabase::Execute(const std::string& sql) const {
    auto m = Connect(server_, name_);
    Run(m.get(), sql);
}

// Scalar connects to this database, so database() names it, and connection_id() leaves out that
// asking connection.
size_t TestDatabase::SessionsOnServer() const {
    return std::stoul(
        Scalar("select count(*) from information_schema.processlist where db = database() and id <> connection_id()"));
}

std::string TestDatabase::Scalar(const std::string& sql) const {
    // A new connection per call: variables or temporary tables set through Execute are not seen
    // here.
    auto m = Connect(server_, name_);
    auto rows = Rows(m.get(), sql);
    if (rows.empty() || rows[0].empty()) return "<null>";
    return rows[0][0];
}

std::string TestDatabase::WriteConfigIni(const std::string& folder, const std::string& extra_sections) const {
    std::string path = folder;
    // "out" and "out/" both give "out/Config.ini"; an empty folder gives "Config.ini" in the
    // working folder.
    if (!path.empty() && path.back() != '/') path += '/';
    path += "Config.ini";
    // SENHA is stored encoded, under the key the service decodes it with.
    const char* key_env = std::getenv("ZELTO_DB_PASSWORD_KEY");
    std::string key = key_env && *key_env ? key_env : "Q-RUVNO";
    // Replaces any earlier file; lines end in CRLF.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[DADOS]\r\nHOST=" << server_.host << "\r\nPORTA=" << server_.port << "\r\nBANCO=" << name_
        << "\r\nUSER=" << server_.user << "\r\nSENHA=" << zelto::XorCipherText(server_.password, key) << "\r\n"
        << extra_sections;
    return path;
}

}  // namespace zelto::test
