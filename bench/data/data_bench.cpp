// Data layer benchmarks, run by hand: see README.md.
#include <mysql.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/connection.h"
#include "data/connection_pool.h"
#include "data/connection_settings.h"
#include "data/query.h"
#include "util/program_folder.h"

#include "bench/support/raw_mysql.h"

using namespace zelto;
using Clock = bench::Clock;

namespace {

using bench::Env;
using bench::Raw;
using bench::Run;
using bench::Seconds;
using bench::Server;

// Calls per second of `body` on `threads` threads for `seconds`.
template <typename Body>
double Throughput(int threads, double seconds, Body body) {
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            long n = 0;
            body(t, stop, n);
            calls += n;
        });
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& th : pool) th.join();
    return calls / Seconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    Server server;
    std::string db = "zb_datacore_" + std::to_string(getpid());
    MYSQL* admin = Raw(server, "");
    Run(admin, "CREATE DATABASE `" + db + "` CHARACTER SET latin1");
    Run(admin, "USE `" + db + "`");
    Run(admin,
        "CREATE TABLE linha (id int primary key, codigo varchar(20), nome varchar(60), preco decimal(15,4),"
        " quantidade decimal(15,4), fator double, estoque bigint, dia date, momento datetime, flag char(1))");
    // 100,000 rows built on the server from a digits cross join.
    Run(admin,
        "INSERT INTO linha SELECT n, LPAD(n, 6, '0'), CONCAT('Produto número ', n), n / 7, n % 97, n / 3.0, n * 1000,"
        " DATE_ADD('2020-01-01', INTERVAL n % 1500 DAY), DATE_ADD('2020-01-01 08:00:00', INTERVAL n MINUTE),"
        " IF(n % 2, '1', '0') FROM (SELECT a.d + b.d * 10 + c.d * 100 + e.d * 1000 + f.d * 10000 + 1 n FROM"
        " (SELECT 0 d UNION SELECT 1 UNION SELECT 2 UNION SELECT 3 UNION SELECT 4 UNION SELECT 5 UNION SELECT 6"
        " UNION SELECT 7 UNION SELECT 8 UNION SELECT 9) a,"
        " (SELECT 0 d UNION SELECT 1 UNION SELECT 2 UNION SELECT 3 UNION SELECT 4 UNION SELECT 5 UNION SELECT 6"
        " UNION SELECT 7 UNION SELECT 8 UNION SELECT 9) b,"
        " (SELECT 0 d UNION SELECT 1 UNION SELECT 2 UNION SELECT 3 UNION SELECT 4 UNION SELECT 5 UNION SELECT 6"
        " UNION SELECT 7 UNION SELECT 8 UNION SELECT 9) c,"
        " (SELECT 0 d UNION SELECT 1 UNION SELECT 2 UNION SELECT 3 UNION SELECT 4 UNION SELECT 5 UNION SELECT 6"
        " UNION SELECT 7 UNION SELECT 8 UNION SELECT 9) e,"
        " (SELECT 0 d UNION SELECT 1 UNION SELECT 2 UNION SELECT 3 UNION SELECT 4 UNION SELECT 5 UNION SELECT 6"
        " UNION SELECT 7 UNION SELECT 8 UNION SELECT 9) f) x");

    char pattern[] = "/tmp/zelto_bench_XXXXXX";
    std::string folder = std::string(mkdtemp(pattern)) + "/";
    std::ofstream(folder + "Config.ini", std::ios::binary)
        << "[DADOS]\r\nHOST=" << server.host << "\r\nPORTA=" << server.port << "\r\nBANCO=" << db
        << "\r\nUSER=" << server.user << "\r\nSENHA=" << EncodePasswordForStorage(server.password) << "\r\n";
    SetProgramFolder(folder);

    const int threads = 16;
    auto select_for = [](long n) { return "select id, codigo, nome, preco from linha where id = " + std::to_string(n % 100000 + 1); };

    // 1. Per-call connections against kept raw connections.
    std::vector<MYSQL*> kept;
    for (int t = 0; t < threads; ++t) kept.push_back(Raw(server, db));
    double raw_calls = Throughput(threads, seconds, [&](int t, std::atomic<bool>& stop, long& n) {
        MYSQL* m = kept[t];
        while (!stop) {
            std::string sql = select_for(n * threads + t);
            if (mysql_real_query(m, sql.data(), sql.size()) != 0) throw std::runtime_error(mysql_error(m));
            MYSQL_RES* r = mysql_store_result(m);
            while (mysql_fetch_row(r)) {
            }
            mysql_free_result(r);
            ++n;
        }
    });
    for (MYSQL* m : kept) mysql_close(m);
    double our_calls = Throughput(threads, seconds, [&](int t, std::atomic<bool>& stop, long& n) {
        while (!stop) {
            auto c = NewDatabaseConnection();
            DataSet ds;
            OpenQuery(ds, select_for(n * threads + t), c.get());
            if (ds.RecordCount() != 1) throw std::runtime_error("expected one row");
            ++n;
        }
    });
    PoolStatistics stats = GetPoolStatistics();
    std::printf("per-call connection + one-row select, %d threads:\n", threads);
    std::printf("  raw kept connections  %10.0f calls/s\n", raw_calls);
    std::printf("  NewDatabaseConnection %10.0f calls/s   ratio %.2f (target >= 0.60)\n", our_calls, our_calls / raw_calls);
    std::printf("  pool: opened %lu, reused %lu, resets %lu, dropped %lu\n", (unsigned long)stats.opened,
                (unsigned long)stats.reused, (unsigned long)stats.resets, (unsigned long)stats.dropped);

    // 2. 100,000 rows x 10 columns.
    const std::string big = "select * from linha order by id";
    MYSQL* m = Raw(server, db);
    auto best = [](auto body) {
        double best_time = 1e9;
        for (int i = 0; i < 5; ++i) {
            auto start = Clock::now();
            body();
            best_time = std::min(best_time, Seconds(Clock::now() - start));
        }
        return best_time;
    };
    double raw_time = best([&] {
        if (mysql_real_query(m, big.data(), big.size()) != 0) throw std::runtime_error(mysql_error(m));
        MYSQL_RES* r = mysql_store_result(m);
        unsigned long total = 0;
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            unsigned long* len = mysql_fetch_lengths(r);
            total += len[0] + (row[1] ? 1 : 0);
        }
        mysql_free_result(r);
        if (total == 0) throw std::runtime_error("no rows");
    });
    mysql_close(m);
    auto c = NewDatabaseConnection();
    size_t rows = 0;
    double our_time = best([&] {
        DataSet ds;
        OpenQuery(ds, big, c.get());
        rows = ds.RecordCount();
    });
    std::printf("OpenQuery of %zu rows x 10 columns:\n", rows);
    std::printf("  raw store_result + fetch %8.1f ms\n", raw_time * 1000);
    std::printf("  OpenQuery into a dataset %8.1f ms   ratio %.2f (target >= 0.70)\n", our_time * 1000, raw_time / our_time);

    c.reset();
    ClearConnectionPool();
    Run(admin, "DROP DATABASE `" + db + "`");
    mysql_close(admin);
    std::filesystem::remove_all(folder);
    return 0;
}
