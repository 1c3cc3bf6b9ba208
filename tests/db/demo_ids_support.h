// Ids of the demo store (db/demo.sql) under short names, and the runner of
// tables of SQL statements against a copy of the template database.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_database.h"

namespace zelto::test {

class SqlSession;

// Replaces every "{NAME}" of the text by the demo id of that name: E1, E2
// (companies), P1..P13 and PAPP (people), U1..U5 (users), PR1..PR8
// (products), C1..C7 (categories), T1..T3 (price tables), S1..S3 (stocks),
// EC1 (cost structure), L1 (location), TK1..TK7 (app tokens), US1, US2
// (desktop sessions), PV1..PV7 (pre-sales), I1..I9 (pre-sale items),
// PD1..PD5 (orders), PP1..PP8 (order lines), OC1..OC7 (stock occurrences),
// ES1 (shift plan), V1 (gift voucher), TP1 (payable), LR1..LR7 (remote
// approvals), NO1 (sale operation), PERFIL (the sellers' profile), AP1
// (device), ARM (the fixed warehouse), A1 (pet), PE1 (company link), DR1..DR4
// (received invoices), IMG1..IMG4 (pictures).
std::string WithDemoIds(const std::string& sql);

// One route's SQL: statements separated by ";" at line ends; the checks apply
// to the result of the last statement (rows < 0 and an unset first check
// nothing); first is the first value of the first row.
struct RouteSql {
    RouteSql(const char* route_name, std::string text, int expected_rows = -1,
             std::optional<std::string> expected_first = std::nullopt)
        : route(route_name), sql(std::move(text)), rows(expected_rows), first(std::move(expected_first)) {}
    const char* route;
    std::string sql;
    int rows;
    std::optional<std::string> first;
};

// Runs every case on the session, each in a transaction rolled back at its
// end, and returns one line per failure naming the route, the statement and
// the server's message.
std::vector<std::string> RunRouteSql(SqlSession& session, const std::vector<RouteSql>& cases);

// The statements of one case, in the order the route runs them.
std::string Statements(std::initializer_list<std::string> statements);

// Runs the cases on a session of `database`, one test failure per case that
// fails.
void ExpectRouteSql(TestDatabase& database, const std::vector<RouteSql>& cases);

// A suite of route SQL cases on one copy of the demo database, named by
// `Tag::kDatabase`; Expect runs a table of cases on it.
template <typename Tag>
class RouteSqlSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db_ = std::make_unique<TestDatabase>(Tag::kDatabase); }
    static void TearDownTestSuite() { db_.reset(); }
    static void Expect(const std::vector<RouteSql>& cases) { ExpectRouteSql(*db_, cases); }

private:
    static inline std::unique_ptr<TestDatabase> db_;
};

}  // namespace zelto::test
