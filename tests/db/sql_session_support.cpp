/*
 * Gives the database tests a MariaDB client session and helpers for SQL files. SqlSession connects
 * in latin1, optionally running the service's sql_mode as an init command, and copies each result
 * into strings; Value reads the first cell of that copy. SplitSqlStatements cuts file text into
 * statements at lines ending in ";", and ReadSourceFile supplies that text from the source tree.
 */
#include "tests/db/sql_session_support.h"

#include "data/session/session_mode.h"
#include "tests/support/test_database.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zelto::test {

// The unique_ptr holds the handle before the connect, so a throw from a failed connect still
// closes it through Closer.
SqlSession::SqlSession(const TestDatabase& db, SqlModeOf mode) : mysql_(mysql_init(nullptr)) {
    if (!mysql_) throw std::runtime_error("mysql_init failed");
    // Options take effect only when set before the mysql_real_connect below.
    mysql_options(mysql_.get(), MYSQL_SET_CHARSET_NAME, "latin1");
    // The service's session mode (the server keeps MariaDB's default).
    const std::string init = "SET SESSION sql_mode='" + std::string(kSessionSqlMode) + "'";
    if (mode == SqlModeOf::kService) mysql_options(mysql_.get(), MYSQL_INIT_COMMAND, init.c_str());
    const ServerSettings& s = db.Server();
    if (!mysql_real_connect(mysql_.get(), s.host.c_str(), s.user.c_str(), s.password.c_str(), db.Name().c_str(),
                            s.port, nullptr, 0))
        throw std::runtime_error(std::string("cannot connect: ") + mysql_error(mysql_.get()));
}

ResultRows SqlSession::Query(const std::string& sql) {
    MYSQL* m = mysql_.get();
    if (mysql_real_query(m, sql.data(), sql.size()) != 0) throw std::runtime_error(mysql_error(m));
    ResultRows out;
    MYSQL_RES* r = mysql_store_result(m);
    if (!r) {
        // No result with a nonzero field count means the rows could not be read; a zero field
        // count is a statement such as an insert, which returns empty columns and rows.
        if (mysql_field_count(m) != 0) throw std::runtime_error(mysql_error(m));
        return out;
    }
    unsigned n = mysql_num_fields(r);
    MYSQL_FIELD* fields = mysql_fetch_fields(r);
    for (unsigned i = 0; i < n; ++i) out.columns.emplace_back(fields[i].name);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        unsigned long* len = mysql_fetch_lengths(r);
        std::vector<std::string> values;
        // The lengths keep values with embedded zero bytes whole; a null row pointer is an SQL
        // NULL.
        for (unsigned i = 0; i < n; ++i) values.push_back(row[i] ? std::string(row[i], len[i]) : "<null>");
        out.rows.push_back(std::move(values));
    }
    mysql_free_result(r);
    return out;
}

std::string SqlSession::Value(const std::string& sql) {
    ResultRows r = Query(sql);
    // An empty string value also gives "", so "" shows a missing row only where the value cannot
    // be empty.
    if (r.rows.empty() || r.rows[0].empty()) return "";
    return r.rows[0][0];
}

namespace {

bool OnlyCommentsAndBlanks(const std::string& statement) {
    std::istringstream lines(statement);
    std::string line;
    while (std::getline(lines, line)) {
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos) continue;
        if (line.compare(start, 2, "--") == 0) continue;
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> SplitSqlStatements(const std::string& text) {
    std::vector<std::string> statements;
    std::string current;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t end = line.find_last_not_of(" \t\r");
        if (end != std::string::npos && line[end] == ';') {
            // The ";" and the blanks after it are cut, while blanks before it stay: the lines "--
            // x" and "select 2 ;" give "-- x\nselect 2 ", comment included.
            current += line.substr(0, end);
            if (!OnlyCommentsAndBlanks(current)) statements.push_back(current);
            current.clear();
        } else {
            current += line;
            current += '\n';
        }
    }
    // Text after the last ";" line is kept as a statement, ending in a newline.
    if (!OnlyCommentsAndBlanks(current)) statements.push_back(current);
    return statements;
}

std::string ReadSourceFile(const std::string& relative_path) {
    std::ifstream in(std::string(ZELTO_SOURCE_DIR) + "/" + relative_path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + relative_path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace zelto::test
