#include "tests/support/test_database.h"

#include <mysql.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "util/cipher.h"

namespace zelto::test {

namespace {

const char* const kTemplate = "zelto_template";

struct MysqlCloser {
    void operator()(MYSQL* m) const { mysql_close(m); }
};
using MysqlPtr = std::unique_ptr<MYSQL, MysqlCloser>;

MysqlPtr Connect(const ServerSettings& s, const std::string& database) {
    MYSQL* m = mysql_init(nullptr);
    if (!m) throw std::runtime_error("mysql_init failed");
    MysqlPtr owner(m);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "latin1");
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
    do {
        MYSQL_RES* r = mysql_store_result(m);
        if (r) mysql_free_result(r);
        else if (mysql_field_count(m) != 0) throw std::runtime_error(std::string("SQL failed: ") + mysql_error(m));
    } while (mysql_next_result(m) == 0);
    if (mysql_errno(m) != 0) throw std::runtime_error(std::string("SQL failed: ") + mysql_error(m) + "\n" + sql);
}

std::vector<std::vector<std::string>> Rows(MYSQL* m, const std::string& sql) {
    if (mysql_real_query(m, sql.data(), sql.size()) != 0)
        throw std::runtime_error(std::string("SQL failed: ") + mysql_error(m) + "\n" + sql);
    MYSQL_RES* r = mysql_store_result(m);
    std::vector<std::vector<std::string>> rows;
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
    return v && *v ? v : fallback;
}

}  // namespace

ServerSettings TestServer() {
    ServerSettings s;
    s.host = Env("ZELTO_DB_HOST", "127.0.0.1");
    s.port = static_cast<unsigned>(std::stoul(Env("ZELTO_DB_PORT", "33061")));
    s.user = Env("ZELTO_DB_USER", "zelto");
    s.password = Env("ZELTO_DB_PASSWORD", "zelto");
    return s;
}

void ExecuteOnServer(const std::string& sql) {
    auto m = Connect(TestServer(), "");
    Run(m.get(), sql);
}

TestDatabase::TestDatabase(const std::string& tag, bool empty) : server_(TestServer()) {
    static std::atomic<int> counter{0};
    name_ = "zt_" + tag + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    auto m = Connect(server_, "");
    Run(m.get(), "DROP DATABASE IF EXISTS `" + name_ + "`; CREATE DATABASE `" + name_ + "` CHARACTER SET latin1");
    if (empty) return;
    auto tables = Rows(m.get(), std::string("select table_name from information_schema.tables where table_schema='") +
                                    kTemplate + "' and table_type='BASE TABLE'");
    if (tables.empty() && Rows(m.get(), std::string("show databases like '") + kTemplate + "'").empty())
        throw std::runtime_error("the template database zelto_template is missing (run scripts/db.sh create zelto_template)");
    std::string copy = "SET FOREIGN_KEY_CHECKS=0;";
    for (auto& t : tables) {
        copy += "CREATE TABLE `" + name_ + "`.`" + t[0] + "` LIKE `" + kTemplate + "`.`" + t[0] + "`;";
        copy += "INSERT INTO `" + name_ + "`.`" + t[0] + "` SELECT * FROM `" + kTemplate + "`.`" + t[0] + "`;";
    }
    if (!tables.empty()) Run(m.get(), copy);
    auto routines = Rows(m.get(), std::string("select routine_name, routine_type from information_schema.routines "
                                              "where routine_schema='") + kTemplate + "'");
    if (routines.empty()) return;
    auto target = Connect(server_, name_);
    for (auto& r : routines) {
        auto def = Rows(m.get(), "SHOW CREATE " + r[1] + " `" + kTemplate + "`.`" + r[0] + "`");
        if (!def.empty() && def[0].size() > 2) Run(target.get(), def[0][2]);
    }
}

TestDatabase::~TestDatabase() {
    try {
        auto m = Connect(server_, "");
        Run(m.get(), "DROP DATABASE IF EXISTS `" + name_ + "`");
    } catch (...) {
        // A database left behind is dropped with the server's data folder.
    }
}

void TestDatabase::Execute(const std::string& sql) const {
    auto m = Connect(server_, name_);
    Run(m.get(), sql);
}

std::string TestDatabase::Scalar(const std::string& sql) const {
    auto m = Connect(server_, name_);
    auto rows = Rows(m.get(), sql);
    if (rows.empty() || rows[0].empty()) return "<null>";
    return rows[0][0];
}

std::string TestDatabase::WriteConfigIni(const std::string& folder, const std::string& extra_sections) const {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += "Config.ini";
    // SENHA is stored encoded, under the key the service decodes it with.
    const char* key_env = std::getenv("ZELTO_DB_PASSWORD_KEY");
    std::string key = key_env && *key_env ? key_env : "Q-RUVNO";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[DADOS]\r\nHOST=" << server_.host << "\r\nPORTA=" << server_.port << "\r\nBANCO=" << name_
        << "\r\nUSER=" << server_.user << "\r\nSENHA=" << zelto::XorCipherText(server_.password, key) << "\r\n"
        << extra_sections;
    return path;
}

}  // namespace zelto::test
