/*
 * Supplies fixed demo identifiers for SQL test cases, substitutes them into `{NAME}` placeholders,
 * and runs route SQL cases against a session to collect mismatches as readable failure messages.
 * `DemoIds` builds the name-to-identifier table once, and `WithDemoIds` rewrites each case's SQL
 * before `RunRouteSql` executes it. Each case runs with autocommit off and is rolled back
 * afterwards, so cases never see each other's writes.
 */
#include "tests/db/demo_ids_support.h"

#include "tests/db/sql_session_support.h"

#include <cstdio>
#include <map>
#include <stdexcept>

namespace zelto::test {

namespace {

// Pads n to twelve digits after the group, e.g. ("00000002", 3) gives
// "00000002-0000-0000-0000-000000000003".
std::string Numbered(const char* table_group, int n) {
    char id[40];
    std::snprintf(id, sizeof id, "%s-0000-0000-0000-%012d", table_group, n);
    return id;
}

std::map<std::string, std::string> DemoIds() {
    std::map<std::string, std::string> ids = {
        {"E1", "9093BBCA-39BC-40D2-859F-17E1FC18B726"},
        {"E2", "00000001-0000-0000-0000-000000000002"},
        {"PAPP", "27692DC4-8C34-451D-BD7D-CF38B8488FCB"},
        {"ARM", "9EC60363-AAF0-4C4A-A543-7194C9869E5F"},
        {"L1", "00000008-0000-0000-0001-000000000001"},
        {"TK6", "a0000040-0000-4000-8000-000000000006"},
        {"EC1", Numbered("00000009", 1)},
        {"ES1", Numbered("00000069", 1)},
        {"V1", Numbered("00000089", 1)},
        {"TP1", Numbered("00000038", 1)},
        {"NO1", Numbered("00000024", 1)},
        {"PERFIL", Numbered("00000030", 1)},
        {"AP1", Numbered("00000080", 1)},
        {"A1", Numbered("00000090", 1)},
        {"PE1", Numbered("00000036", 1)},
    };
    // Each range adds name1..nameN, so P runs from P1 to P13 in group 00000002.
    struct Range { const char* name; const char* group; int count; };
    for (Range r : {Range{"P", "00000002", 13}, Range{"U", "00000003", 5}, Range{"PR", "00000004", 8},
                    Range{"C", "00000005", 7}, Range{"T", "00000007", 3}, Range{"S", "00000008", 3},
                    Range{"TK", "00000040", 7}, Range{"US", "00000041", 2}, Range{"PV", "00000050", 7},
                    Range{"I", "00000051", 9}, Range{"PD", "00000055", 5}, Range{"PP", "00000056", 8},
                    Range{"OC", "00000072", 7}, Range{"LR", "00000078", 7}, Range{"DR", "00000076", 4},
                    Range{"IMG", "00000010", 4}})
        for (int n = 1; n <= r.count; ++n) ids.emplace(r.name + std::to_string(n), Numbered(r.group, n));
    // emplace never overwrites, so TK6 keeps its fixed value above rather than the TK range's
    // numbered one.
    return ids;
}

}  // namespace

std::string WithDemoIds(const std::string& sql) {
    // Built on first call and reused by every later call.
    static const std::map<std::string, std::string> ids = DemoIds();
    std::string out;
    size_t at = 0;
    while (at < sql.size()) {
        size_t open = sql.find('{', at);
        if (open == std::string::npos) break;
        size_t close = sql.find('}', open);
        // Uses the first '}' after the '{'; with no '}' at all the lookup is treated as unknown.
        auto id = close == std::string::npos ? ids.end() : ids.find(sql.substr(open + 1, close - open - 1));
        // An unknown name or unclosed brace copies just the '{' and resumes scanning right after
        // it, so "{x{P1}" still replaces P1.
        if (id == ids.end()) {
            out += sql.substr(at, open + 1 - at);
            at = open + 1;
            continue;
        }
        out += sql.substr(at, open - at) + id->second;
        at = close + 1;
    }
    return out + sql.substr(at);
}

std::vector<std::string> RunRouteSql(SqlSession& session, const std::vector<RouteSql>& cases) {
    std::vector<std::string> failures;
    session.Query("SET autocommit = 0");
    for (const RouteSql& c : cases) {
        std::string current;
        try {
            ResultRows last;
            // Only the final statement's rows are checked; `current` remembers which statement was
            // running if a later check or exception fires.
            for (const std::string& statement : SplitSqlStatements(WithDemoIds(c.sql) + ";")) {
                current = statement;
                last = session.Query(statement);
            }
            // A negative expected count skips the row-count check.
            if (c.rows >= 0 && last.rows.size() != static_cast<size_t>(c.rows))
                failures.push_back(std::string(c.route) + ": " + std::to_string(last.rows.size()) + " rows, expected " +
                                   std::to_string(c.rows) + "\n  in: " + current);
            if (c.first) {
                std::string got = last.rows.empty() || last.rows[0].empty() ? "<no row>" : last.rows[0][0];
                if (got != *c.first)
                    failures.push_back(std::string(c.route) + ": got " + got + ", expected " + *c.first +
                                       "\n  in: " + current);
            }
        } catch (const std::exception& e) {
            failures.push_back(std::string(c.route) + ": " + e.what() + "\n  in: " + current);
        }
        // Rolls back after success and failure alike, leaving the database unchanged for the next
        // case.
        session.Query("ROLLBACK");
    }
    session.Query("SET autocommit = 1");
    return failures;
}

std::string Statements(std::initializer_list<std::string> statements) {
    std::string joined;
    // Separator goes only between statements, so a single statement comes back unchanged.
    for (const std::string& statement : statements) joined += (joined.empty() ? "" : ";\n") + statement;
    return joined;
}

void ExpectRouteSql(TestDatabase& database, const std::vector<RouteSql>& cases) {
    SqlSession session(database);
    // Reports every failure without stopping the test, so one run lists all mismatching cases.
    for (const std::string& failure : RunRouteSql(session, cases)) ADD_FAILURE() << failure;
}

}  // namespace zelto::test
