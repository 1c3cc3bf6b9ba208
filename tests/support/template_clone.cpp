/*
 * Copies a template database into another one on a MariaDB server, and drops databases without
 * waiting. CloneDatabase reads the template's tables, views, generated columns, routines and
 * triggers from information_schema on one control connection. It creates, and optionally fills,
 * the tables over up to eight parallel connections. It then creates views in passes until their
 * sources exist, and last the routines and triggers under their own sql_mode. Every step sends its
 * statements as one multi-statement batch through RunBatch, and each definition is rewritten to
 * name the copy instead of the template.
 */
#include "tests/support/template_clone.h"

#include <mysql.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "data/session/session_mode.h"

namespace zelto::test {

// Doubles each backquote inside, so a`b becomes `a``b`.
std::string QuotedIdentifier(const std::string& identifier) {
    std::string out = "`";
    for (char c : identifier) {
        out += c;
        if (c == '`') out += '`';
    }
    return out + "`";
}

// Doubles each single quote, so it's becomes 'it''s'; no other character is escaped.
std::string QuotedText(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

namespace {

// Lets unique_ptr close the connection when it leaves scope, including on the exceptions thrown
// below.
struct MysqlCloser {
    void operator()(MYSQL* m) const { mysql_close(m); }
};
using Connection = std::unique_ptr<MYSQL, MysqlCloser>;
using Rows = std::vector<std::vector<std::string>>;

Connection Open(const ServerSettings& s, const std::string& database) {
    Connection c(mysql_init(nullptr));
    if (!c) throw std::runtime_error("mysql_init failed");
    mysql_options(c.get(), MYSQL_SET_CHARSET_NAME, "latin1");
    // The service's own session mode, whatever the server's: fixtures write as
    // the store's other programs do.
    const std::string init = "SET SESSION sql_mode='" + std::string(kSessionSqlMode) + "'";
    mysql_options(c.get(), MYSQL_INIT_COMMAND, init.c_str());
    // CLIENT_MULTI_STATEMENTS lets RunBatch send several statements in one query; an empty
    // database name connects without a default database.
    if (!mysql_real_connect(c.get(), s.host.c_str(), s.user.c_str(), s.password.c_str(),
                            database.empty() ? nullptr : database.c_str(), s.port, nullptr, CLIENT_MULTI_STATEMENTS))
        throw std::runtime_error(std::string("cannot reach the MariaDB server: ") + mysql_error(c.get()));
    return c;
}

// Runs the statements in one round trip and returns the rows of each
// statement's result (empty for statements without one), in order. A failure
// names the statement that failed.
std::vector<Rows> RunBatch(MYSQL* m, const std::vector<std::string>& statements) {
    std::vector<Rows> results;
    // An empty list sends nothing and returns no results.
    if (statements.empty()) return results;
    std::string text;
    for (const std::string& s : statements) {
        text += s;
        text += ";\n";
    }
    // Throws with the server's error text and the statement at index, cut to 400 characters; an
    // index past the end is named "?".
    auto fail = [&](size_t index) {
        std::string statement = index < statements.size() ? statements[index] : std::string("?");
        throw std::runtime_error("cloning the template database failed: " + std::string(mysql_error(m)) +
                                 "\n  in: " + statement.substr(0, 400));
    };
    // A failure of the query itself is reported against the first statement.
    if (mysql_real_query(m, text.data(), text.size()) != 0) fail(0);
    for (;;) {
        Rows rows;
        // mysql_store_result is null both for statements without a result and on error; a nonzero
        // field count means a result was expected, so that case is a failure.
        if (MYSQL_RES* r = mysql_store_result(m)) {
            unsigned n = mysql_num_fields(r);
            while (MYSQL_ROW row = mysql_fetch_row(r)) {
                unsigned long* len = mysql_fetch_lengths(r);
                std::vector<std::string> values;
                for (unsigned i = 0; i < n; ++i) values.push_back(row[i] ? std::string(row[i], len[i]) : std::string());
                rows.push_back(std::move(values));
            }
            mysql_free_result(r);
        } else if (mysql_field_count(m) != 0) {
            fail(results.size());
        }
        results.push_back(std::move(rows));
        // mysql_next_result gives 0 when another result follows, -1 when none is left, and a
        // positive value when the next statement failed; results.size() is then that statement's
        // index.
        int next = mysql_next_result(m);
        if (next > 0) fail(results.size());
        if (next != 0) break;
    }
    return results;
}

// Object definitions name the source database where they qualify a table;
// they must name the copy instead.
std::string Retarget(std::string definition, const std::string& from, const std::string& to) {
    // With from "tpl" and to "t1", `tpl`.`x` becomes `t1`.`x`; the search resumes after the
    // inserted prefix, so it is never matched again.
    const std::string old_prefix = QuotedIdentifier(from) + ".";
    const std::string new_prefix = QuotedIdentifier(to) + ".";
    for (size_t at = definition.find(old_prefix); at != std::string::npos;
         at = definition.find(old_prefix, at + new_prefix.size()))
        definition.replace(at, old_prefix.size(), new_prefix);
    return definition;
}

struct TemplateContents {
    std::vector<std::string> tables;
    std::vector<std::string> views;
    std::vector<std::vector<std::string>> generated;  // table, insertable column list
    std::vector<std::vector<std::string>> routines;   // name, FUNCTION or PROCEDURE
    std::vector<std::string> triggers;
};

TemplateContents ReadContents(MYSQL* m, const std::string& from) {
    const std::string schema = QuotedText(from);
    // Four queries in one batch; r[0] to r[3] below are their results, in this order.
    auto r = RunBatch(
        m, {"SELECT table_name, table_type FROM information_schema.tables WHERE table_schema = " + schema +
                " ORDER BY table_name",
            "SELECT table_name, GROUP_CONCAT(IF(is_generated = 'NEVER', CONCAT('`', REPLACE(column_name, '`', '``'), "
            "'`'), NULL) ORDER BY ordinal_position SEPARATOR ', ') FROM information_schema.columns "
            "WHERE table_schema = " + schema + " GROUP BY table_name HAVING SUM(is_generated <> 'NEVER') > 0",
            "SELECT routine_name, routine_type FROM information_schema.routines WHERE routine_schema = " + schema +
                " ORDER BY routine_type, routine_name",
            "SELECT trigger_name FROM information_schema.triggers WHERE trigger_schema = " + schema +
                " ORDER BY event_object_table, action_order"});
    TemplateContents c;
    // information_schema lists views among the tables; a table_type of "VIEW" sends them to views.
    for (auto& row : r[0]) (row[1] == "VIEW" ? c.views : c.tables).push_back(row[0]);
    // Only tables with at least one generated column appear here, each with its other columns
    // quoted and joined, e.g. "`a`, `b`".
    c.generated = r[1];
    c.routines = r[2];
    for (auto& row : r[3]) c.triggers.push_back(row[0]);
    return c;
}

// Copies the tables in parallel: DDL on this server waits mostly on file
// syncs, which several connections overlap.
void CopyTables(const ServerSettings& server, const TemplateContents& c, const std::string& from,
                const std::string& to, CloneRows rows) {
    // At most 8 connections and never more than there are tables; none at all when the template
    // has no tables.
    const size_t workers = std::min<size_t>(c.tables.size(), 8);
    if (workers == 0) return;
    std::vector<std::vector<std::string>> batches(workers);
    // Each worker's session first turns off foreign-key and unique checks, so rows can be inserted
    // with no regard to which tables other workers have filled.
    for (auto& b : batches) b = {"SET SESSION foreign_key_checks = 0", "SET SESSION unique_checks = 0"};
    for (size_t i = 0; i < c.tables.size(); ++i) {
        const std::string& t = c.tables[i];
        std::string columns = "*";
        for (auto& g : c.generated)
            if (g[0] == t) columns = g[1];
        std::string target = QuotedIdentifier(to) + "." + QuotedIdentifier(t);
        std::string source = QuotedIdentifier(from) + "." + QuotedIdentifier(t);
        // Tables are dealt round-robin: with 10 tables and 8 workers, workers 0 and 1 get two
        // tables each.
        auto& batch = batches[i % workers];
        batch.push_back("CREATE TABLE " + target + " LIKE " + source);
        if (rows == CloneRows::kCopy)
            batch.push_back("INSERT INTO " + target + (columns == "*" ? "" : " (" + columns + ")") + " SELECT " +
                            columns + " FROM " + source);
    }
    // Each thread stores its exception in its own slot, so no lock is needed; after every join,
    // the first failure in worker order is rethrown.
    std::vector<std::exception_ptr> errors(workers);
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            try {
                // Each worker opens its own connection with the copy as its default database, so
                // no MYSQL handle is shared between threads.
                Connection conn = Open(server, to);
                RunBatch(conn.get(), batches[w]);
            } catch (...) {
                errors[w] = std::current_exception();
            }
        });
    }
    for (auto& t : threads) t.join();
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

// Views may read other views: each pass creates those whose sources exist.
void CopyViews(MYSQL* m, const TemplateContents& c, const std::string& from, const std::string& to) {
    std::vector<std::string> pending;
    for (const std::string& v : c.views) {
        auto r = RunBatch(m, {"SHOW CREATE VIEW " + QuotedIdentifier(from) + "." + QuotedIdentifier(v)});
        // SHOW CREATE VIEW returns the name and then the definition, in column 1.
        pending.push_back(Retarget(r[0].at(0).at(1), from, to));
    }
    while (!pending.empty()) {
        std::vector<std::string> failed;
        std::string last_error;
        for (const std::string& definition : pending) {
            try {
                RunBatch(m, {definition});
            } catch (const std::exception& e) {
                failed.push_back(definition);
                last_error = e.what();
            }
        }
        // A pass that creates no view at all stops with the last error, so a view whose source
        // never appears ends the clone instead of looping.
        if (failed.size() == pending.size()) throw std::runtime_error(last_error);
        pending = std::move(failed);
    }
}

// Routines and triggers are created under the sql_mode they were defined with.
void CopyCode(MYSQL* m, const TemplateContents& c, const std::string& from, const std::string& to) {
    std::vector<std::string> show;
    for (auto& r : c.routines)
        show.push_back("SHOW CREATE " + r[1] + " " + QuotedIdentifier(from) + "." + QuotedIdentifier(r[0]));
    for (auto& t : c.triggers)
        show.push_back("SHOW CREATE TRIGGER " + QuotedIdentifier(from) + "." + QuotedIdentifier(t));
    if (show.empty()) return;
    // Each result's first row holds the name, sql_mode and definition, in that order.
    auto definitions = RunBatch(m, show);
    // USE makes the copy current, so unqualified names in the definitions resolve there.
    std::vector<std::string> create = {"USE " + QuotedIdentifier(to)};
    for (auto& d : definitions) {
        const auto& row = d.at(0);  // name, sql_mode, statement, ...
        if (row.size() < 3 || row[2].empty())
            throw std::runtime_error("cloning the template database: no definition readable for " + row.at(0));
        // Each definition runs right after its own sql_mode, so none inherits the mode of the one
        // before.
        create.push_back("SET SESSION sql_mode = " + QuotedText(row[1]));
        create.push_back(Retarget(row[2], from, to));
    }
    RunBatch(m, create);
}

}  // namespace

void CloneDatabase(const ServerSettings& server, const std::string& from, const std::string& to, CloneRows rows) {
    // Connects with no default database; every statement on this connection names its databases in
    // full.
    Connection control = Open(server, "");
    TemplateContents contents = ReadContents(control.get(), from);
    // An empty read can mean an empty template or a missing one, so only then is the server asked
    // whether the database exists; a missing one fails with how to create it.
    if (contents.tables.empty() && contents.views.empty() && contents.routines.empty() &&
        RunBatch(control.get(), {"SHOW DATABASES LIKE " + QuotedText(from)})[0].empty())
        throw std::runtime_error("the template database " + from + " is missing (run scripts/db.sh create " + from +
                                 ")");
    // Views read tables and triggers need their tables, so tables come first and code last.
    CopyTables(server, contents, from, to, rows);
    CopyViews(control.get(), contents, from, to);
    CopyCode(control.get(), contents, from, to);
}

// Any error is swallowed, so a failed drop never fails the test.
void DropDatabaseInBackground(const ServerSettings& server, const std::string& name) {
    try {
        Connection c = Open(server, "");
        // The server finishes a statement whose client has gone away, so the
        // test does not wait for the files to be removed.
        const std::string sql = "DROP DATABASE IF EXISTS " + QuotedIdentifier(name);
        // Sends the statement without reading its answer; the connection closes as c leaves scope.
        mysql_send_query(c.get(), sql.data(), sql.size());
    } catch (...) {
        // A database left behind is dropped with the server's data folder.
    }
}

}  // namespace zelto::test
