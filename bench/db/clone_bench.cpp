// Throw-away test database benchmark, run by hand: see README.md.
#include <mysql.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/test_database.h"

using namespace zelto::test;
using Clock = std::chrono::steady_clock;

namespace {

// Connects with no default database. Names must be qualified with their schema.
MYSQL* Open(const ServerSettings& s) {
    MYSQL* m = mysql_init(nullptr);
    if (!mysql_real_connect(m, s.host.c_str(), s.user.c_str(), s.password.c_str(), nullptr, s.port, nullptr, 0))
        throw std::runtime_error(mysql_error(m));
    return m;
}

// Any result is stored and freed so the next statement on this connection does not find one still
// pending.
void Exec(MYSQL* m, const std::string& sql) {
    if (mysql_query(m, sql.c_str()) != 0) throw std::runtime_error(mysql_error(m) + std::string(": ") + sql);
    if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
}

// Lists only the base tables of zelto_template, so views are not copied.
std::vector<std::string> Tables(MYSQL* m) {
    Exec(m, "select 1");
    if (mysql_query(m, "select table_name from information_schema.tables where table_schema = 'zelto_template' "
                       "and table_type = 'BASE TABLE'") != 0)
        throw std::runtime_error(mysql_error(m));
    MYSQL_RES* r = mysql_store_result(m);
    std::vector<std::string> out;
    while (MYSQL_ROW row = mysql_fetch_row(r)) out.emplace_back(row[0]);
    mysql_free_result(r);
    return out;
}

// The reference copy: connect, create, then each table's structure and rows one after another,
// then a synchronous drop. All of it is timed, and the run number keeps names distinct.
double Baseline(const ServerSettings& s, int run) {
    auto start = Clock::now();
    MYSQL* m = Open(s);
    std::string db = "zt_bench_base_" + std::to_string(run);
    Exec(m, "create database " + db + " character set latin1");
    for (const std::string& t : Tables(m)) {
        Exec(m, "create table " + db + "." + t + " like zelto_template." + t);
        Exec(m, "insert into " + db + "." + t + " select * from zelto_template." + t);
    }
    Exec(m, "drop database " + db);
    mysql_close(m);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The scope builds and destroys a TestDatabase, so the time covers both construction and
// destruction.
double Ours() {
    auto start = Clock::now();
    { TestDatabase db("bench"); }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    ServerSettings s = TestServer();
    double base = 0, ours = 0;
    // The two sides alternate in each round so both meet the same load. The averages divide by
    // `runs`.
    for (int i = 0; i < runs; ++i) {
        base += Baseline(s, i);
        ours += Ours();
    }
    base /= runs;
    ours /= runs;
    std::printf("baseline (sequential copy, synchronous drop): %.3f s\n", base);
    std::printf("TestDatabase (parallel copy, background drop): %.3f s\n", ours);
    // Above 1 means TestDatabase is faster. For example, 3.0 s against 1.2 s gives 2.50.
    std::printf("ratio baseline/ours: %.2f (target >= 2)\n", base / ours);
    return 0;
}
