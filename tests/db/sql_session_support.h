// A plain MariaDB session on a test database, and the splitting of the ERP's
// SQL files into statements, for the database tests.
#pragma once

#include <mysql.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {

class TestDatabase;

struct ResultRows {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;  // null values read as "<null>"
};

// The SQL mode a session runs: the service's (data/session/session_mode.h),
// or the server's default, as a client run by hand has it (backslashes start
// escapes in literals).
enum class SqlModeOf { kService, kServerDefault };

class SqlSession {
public:
    explicit SqlSession(const TestDatabase& db, SqlModeOf mode = SqlModeOf::kService);
    // Runs one statement; returns its rows (none for statements without a result).
    // Throws std::runtime_error with the server's message on failure.
    ResultRows Query(const std::string& sql);
    // First value of the first row, "<null>" for a null, "" when there is no row.
    std::string Value(const std::string& sql);

private:
    struct Closer {
        void operator()(MYSQL* m) const { mysql_close(m); }
    };
    std::unique_ptr<MYSQL, Closer> mysql_;
};

// Splits an SQL file the way the service's loaders do: a statement ends at a
// line whose last non-blank character is ";". Statements made only of
// comments and blanks are dropped; the final ";" is not part of a statement.
std::vector<std::string> SplitSqlStatements(const std::string& text);

// The text of a file of the source tree, such as "db/schema.sql".
std::string ReadSourceFile(const std::string& relative_path);

}  // namespace zelto::test
