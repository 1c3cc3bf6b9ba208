/*
 * Runs the fault tests' MariaDB server through scripts/db.sh with its own folder and port, and
 * gives the tests plain client sessions on it. The constructor starts the server, loads the
 * database and creates the service's login; Stop and Start may then follow in any order, and each
 * script run throws when it fails. TestSession keeps one connection for Run, Scalar and Pairs,
 * while ScalarOn and RunOn open and close one per call.
 */
#include "tests/faults/own_server.h"

#include <cstdlib>
#include <stdexcept>

#include "tests/service/network_probe.h"
#include "tests/services/support/app_test_env.h"
#include "util/windows1252.h"

namespace zelto::test {

namespace {

// Rows the fault tests add to the app fixture: a collector's user with a
// code and a token of today for the manager app's posts.
constexpr const char* kFaultRows =
    "insert into usuario (usuario_id, codigo, nome, login, flagexcluido) values"
    " ('F-COL', '0045', 'COLETOR', 'fcoletor', '0');"
    "insert into usuariosessaotoken (usuariosessaotoken_id, usuario_id, datahoralogin) values"
    " ('F-COL-TOKEN', 'F-COL', now())";

}  // namespace

// The fixture tables are emptied in the same batch before the fixture is inserted, so the
// fixture's rows are the only ones in them.
OwnServer::OwnServer() : port_(FreePort()) {
    Start();
    Script(std::string("create ") + kDatabase + " >/dev/null");
    TestSession session(port_);
    std::string sql;
    for (const std::string& table : FixtureTables()) sql += "delete from " + table + ";\n";
    session.Run(sql + Utf8ToWindows1252(FixtureSql()) + ";" + kFaultRows);
    session.Run(std::string("create user '") + kServiceUser + "'@'127.0.0.1' identified by '" + kServicePassword +
                "'; grant all privileges on *.* to '" + kServiceUser + "'@'127.0.0.1'");
}

// Stop can throw, and letting that out of a destructor would end the test program.
OwnServer::~OwnServer() {
    try {
        Stop();
    } catch (...) {
    }
}

void OwnServer::Script(const std::string& arguments) const {
    const std::string command = "ZELTO_DB_DIR=" + folder_.Path() + "mariadb ZELTO_DB_PORT=" + std::to_string(port_) +
                                " bash " ZELTO_SOURCE_DIR "/scripts/db.sh " + arguments;
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void OwnServer::Start() {
    Script("start >/dev/null");
    running_ = true;
}

void OwnServer::Stop() {
    // The flag is cleared before the script runs, so a stop that fails is not tried again by the
    // destructor.
    if (!running_) return;
    running_ = false;
    Script("stop >/dev/null");
}

TestSession::TestSession(int port) : mysql_(mysql_init(nullptr)) {
    if (!mysql_) throw std::runtime_error("mysql_init failed");
    mysql_options(mysql_, MYSQL_SET_CHARSET_NAME, "latin1");
    mysql_options(mysql_, MYSQL_INIT_COMMAND, "SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION'");
    if (!mysql_real_connect(mysql_, "127.0.0.1", "zelto", "zelto", OwnServer::kDatabase,
                            static_cast<unsigned>(port), nullptr, CLIENT_MULTI_STATEMENTS)) {
        std::string error = mysql_error(mysql_);
        mysql_close(mysql_);
        throw std::runtime_error("cannot reach the tests' own server: " + error);
    }
}

TestSession::~TestSession() { mysql_close(mysql_); }

void TestSession::Run(const std::string& sql) {
    if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0)
        throw std::runtime_error(std::string("SQL failed: ") + mysql_error(mysql_) + "\n" + sql);
    // Each result set must be freed before the connection takes another query; a later statement
    // that fails ends the loop with a nonzero error, which the check below catches.
    do {
        if (MYSQL_RES* r = mysql_store_result(mysql_)) mysql_free_result(r);
    } while (mysql_next_result(mysql_) == 0);
    if (mysql_errno(mysql_) != 0)
        throw std::runtime_error(std::string("SQL failed: ") + mysql_error(mysql_) + "\n" + sql);
}

std::string TestSession::Scalar(const std::string& sql) {
    if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0)
        throw std::runtime_error(std::string("SQL failed: ") + mysql_error(mysql_) + "\n" + sql);
    MYSQL_RES* r = mysql_store_result(mysql_);
    // A statement that returns no rows gives "<null>" too; the sessions-killed test reads that
    // marker as no session of the service left.
    if (!r) return "<null>";
    std::string value = "<null>";
    if (MYSQL_ROW row = mysql_fetch_row(r); row && row[0]) value = row[0];
    mysql_free_result(r);
    return value;
}

std::vector<std::pair<std::string, std::string>> TestSession::Pairs(const std::string& sql) {
    if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0)
        throw std::runtime_error(std::string("SQL failed: ") + mysql_error(mysql_) + "\n" + sql);
    std::vector<std::pair<std::string, std::string>> pairs;
    // The query must select at least two columns; null columns become empty strings.
    MYSQL_RES* r = mysql_store_result(mysql_);
    if (!r) return pairs;
    while (MYSQL_ROW row = mysql_fetch_row(r)) pairs.emplace_back(row[0] ? row[0] : "", row[1] ? row[1] : "");
    mysql_free_result(r);
    return pairs;
}

// The temporary session closes at the end of the statement, so a lock that RunOn takes is released
// at once; holding one needs a TestSession kept alive.
std::string ScalarOn(int port, const std::string& sql) { return TestSession(port).Scalar(sql); }

void RunOn(int port, const std::string& sql) { TestSession(port).Run(sql); }

}  // namespace zelto::test
