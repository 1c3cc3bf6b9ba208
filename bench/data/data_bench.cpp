// Data layer benchmarks, run by hand: see README.md.
#include <mysql.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/session/connection.h"
#include "data/session/connection_pool.h"
#include "data/session/connection_settings.h"
#include "data/session/query.h"

#include "bench/support/bench_program_folder.h"
#include "bench/support/raw_mysql.h"

using namespace zelto;
using Clock = bench::Clock;

namespace {

using bench::Env;
using bench::Raw;
using bench::Run;
using bench::Seconds;
using bench::Server;

// Adds user and system CPU time of the whole process, so the result covers every thread, including
// the MariaDB client work done inside them.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One timed phase: completed calls per wall second, and process CPU divided by those calls.
struct Rate {
    double per_second = 0;
    double cpu_us_per_call = 0;  // this process's CPU (user and system) per call
};

// Calls per second of `body` on `threads` threads for `seconds`.
template <typename Body>
Rate Throughput(int threads, double seconds, Body body) {
    // Shared by all workers. Each worker loops until `stop` turns true and counts its own calls in
    // a local `n`, which is added to `calls` only once the worker returns.
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::vector<std::thread> pool;
    const double cpu_before = ProcessCpuSeconds();
    // Workers start while the parent has not yet read the clock, so a few calls made before
    // `start` still count. Over a run of several seconds that error is small.
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            long n = 0;
            body(t, stop, n);
            calls += n;
        });
    auto start = Clock::now();
    // The main thread only sleeps. Throughput depends on the workers seeing `stop` and leaving
    // their loop.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& th : pool) th.join();
    const double cpu = ProcessCpuSeconds() - cpu_before;
    // The elapsed time includes the join, so a call still in flight when `stop` is set is counted
    // over a slightly longer time. The divisor is clamped to 1 so a run with no calls gives CPU
    // divided by one.
    return {calls / Seconds(Clock::now() - start), cpu * 1e6 / double(std::max(calls.load(), 1L))};
}

// "min / median / max" of the values, each printed with `format`.
std::string Spread(std::vector<double> values, const char* format) {
    // Needs at least one value, which `runs >= 1` ensures. The median is the element at size / 2:
    // index 1 of 3 values, and the upper middle (index 2) of 4.
    std::sort(values.begin(), values.end());
    std::string out;
    for (double v : {values.front(), values[values.size() / 2], values.back()}) {
        char text[32];
        std::snprintf(text, sizeof text, format, v);
        if (!out.empty()) out += " / ";
        out += text;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // data_bench [seconds-per-run] [runs] [per-call]
    double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    // Clamped to at least one run so Spread never gets an empty vector.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const bool per_call_only = argc > 3 && std::string(argv[3]) == "per-call";
    Server server;
    // The process id makes the database name unique, so two benchmarks on one server do not
    // collide.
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

    const std::string folder = bench::MakeBenchProgramFolder(db, "zelto_bench_");

    const int threads = 16;
    // Any counter maps to an existing id in 1..100000, so each select returns exactly one row.
    // Callers pass n * threads + t: thread 3 on its third call (n = 2) asks for id 2*16+3+1 = 36,
    // so the threads interleave over the ids.
    auto select_for = [](long n) { return "select id, codigo, nome, preco from linha where id = " + std::to_string(n % 100000 + 1); };

    // 1. Per-call connections against kept raw connections, back to back in
    // each run so that both meet the same load on a shared machine.
    std::vector<double> raw_rates, our_rates, ratios, raw_cpu, our_cpu;
    // Pool counters and settings reads are snapshotted here so the printed figures are deltas for
    // this phase only.
    const PoolStatistics pool_before = GetPoolStatistics();
    const uint64_t reads_before = ConnectionSettingsReads();
    long our_total = 0;
    for (int run = 0; run < runs; ++run) {
        // The raw connections are opened before Throughput starts, so their connect cost is not
        // timed. The NewDatabaseConnection side pays for a connection on every call.
        std::vector<MYSQL*> kept;
        for (int t = 0; t < threads; ++t) kept.push_back(Raw(server, db));
        Rate raw = Throughput(threads, seconds, [&](int t, std::atomic<bool>& stop, long& n) {
            MYSQL* m = kept[t];
            while (!stop) {
                std::string sql = select_for(n * threads + t);
                if (mysql_real_query(m, sql.data(), sql.size()) != 0) throw std::runtime_error(mysql_error(m));
                MYSQL_RES* r = mysql_store_result(m);
                // Every row is fetched before the result is freed, matching the work the dataset
                // does.
                while (mysql_fetch_row(r)) {
                }
                mysql_free_result(r);
                ++n;
            }
        });
        // The raw connections are closed before the second phase so they do not share the server
        // with it.
        for (MYSQL* m : kept) mysql_close(m);
        // A count separate from Throughput's own, kept to divide the pool's socket checks by the
        // calls actually made.
        std::atomic<long> calls{0};
        Rate ours = Throughput(threads, seconds, [&](int t, std::atomic<bool>& stop, long& n) {
            while (!stop) {
                auto c = NewDatabaseConnection();
                DataSet ds;
                OpenQuery(ds, select_for(n * threads + t), c.get());
                if (ds.RecordCount() != 1) throw std::runtime_error("expected one row");
                ++n;
            }
            calls += n;
        });
        our_total += calls;
        raw_rates.push_back(raw.per_second);
        our_rates.push_back(ours.per_second);
        // Above 1 means NewDatabaseConnection beat the kept raw connections in that run. Each
        // run's pair meets the same load.
        ratios.push_back(ours.per_second / raw.per_second);
        raw_cpu.push_back(raw.cpu_us_per_call);
        our_cpu.push_back(ours.cpu_us_per_call);
        std::printf("  run %d: raw %9.0f  ours %9.0f calls/s  ratio %.2f; client CPU per call %.1f / %.1f us\n",
                    run + 1, raw.per_second, ours.per_second, ours.per_second / raw.per_second, raw.cpu_us_per_call,
                    ours.cpu_us_per_call);
    }
    const PoolStatistics stats = GetPoolStatistics();
    std::printf("per-call connection + one-row select, %d threads, %d runs of %.0f s (min / median / max):\n", threads,
                runs, seconds);
    std::printf("  raw kept connections   %s calls/s\n", Spread(raw_rates, "%.0f").c_str());
    std::printf("  NewDatabaseConnection  %s calls/s\n", Spread(our_rates, "%.0f").c_str());
    std::printf("  ratio                  %s (target >= 0.80)\n", Spread(ratios, "%.2f").c_str());
    std::printf("  client CPU per call    raw %s us, ours %s us\n", Spread(raw_cpu, "%.1f").c_str(),
                Spread(our_cpu, "%.1f").c_str());
    // Socket checks are divided by the total calls across all runs, clamped to 1 to avoid dividing
    // by zero.
    std::printf("  pool: opened %lu, reused %lu, resets %lu, dropped %lu; %.2f socket checks per call;"
                " settings read %lu times\n",
                (unsigned long)(stats.opened - pool_before.opened), (unsigned long)(stats.reused - pool_before.reused),
                (unsigned long)(stats.resets - pool_before.resets), (unsigned long)(stats.dropped - pool_before.dropped),
                double(stats.checks - pool_before.checks) / double(std::max(our_total, 1L)),
                (unsigned long)(ConnectionSettingsReads() - reads_before));
    // In per-call mode the same cleanup as the end of main runs here: pool, database, admin
    // connection, folder.
    if (per_call_only) {
        ClearConnectionPool();
        Run(admin, "DROP DATABASE `" + db + "`");
        mysql_close(admin);
        std::filesystem::remove_all(folder);
        return 0;
    }

    // 2. 100,000 rows x 10 columns.
    const std::string big = "select * from linha order by id";
    MYSQL* m = Raw(server, db);
    // Keeps the fastest of five runs, so a single slow run from outside noise does not count.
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
        // Touching the length of column 0 and the null state of column 1 gives the loop real work.
        // A zero total means the table was empty.
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            unsigned long* len = mysql_fetch_lengths(r);
            total += len[0] + (row[1] ? 1 : 0);
        }
        mysql_free_result(r);
        if (total == 0) throw std::runtime_error("no rows");
    });
    mysql_close(m);
    // One connection is held across all five timed loads, so only the query and the dataset fill
    // are measured, not connecting.
    auto c = NewDatabaseConnection();
    size_t rows = 0;
    double our_time = best([&] {
        DataSet ds;
        OpenQuery(ds, big, c.get());
        rows = ds.RecordCount();
    });
    std::printf("OpenQuery of %zu rows x 10 columns:\n", rows);
    std::printf("  raw store_result + fetch %8.1f ms\n", raw_time * 1000);
    // The ratio is raw time over our time, so a value below 1 means OpenQuery is slower. For
    // example, 80 ms raw and 100 ms ours gives 0.80.
    std::printf("  OpenQuery into a dataset %8.1f ms   ratio %.2f (target >= 0.70)\n", our_time * 1000, raw_time / our_time);

    // The held connection is released before the pool is cleared and the database dropped.
    c.reset();
    ClearConnectionPool();
    Run(admin, "DROP DATABASE `" + db + "`");
    mysql_close(admin);
    std::filesystem::remove_all(folder);
    return 0;
}
