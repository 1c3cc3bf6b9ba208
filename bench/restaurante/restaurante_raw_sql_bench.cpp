// The raw baseline: the SQL of a waiter route run in a loop with the MariaDB C
// client, each thread on its own kept connection, fetching every row.
//   restaurante_raw_sql_bench <database> <mesas|mesa> <threads> <seconds>
// Prints "queries/s <rate>". Server from ZELTO_DB_HOST/PORT/USER/PASSWORD.
#include <mysql.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/restaurante/restaurante_bench_queries.h"
#include "bench/support/raw_mysql.h"

using zelto::bench::Env;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <database> <mesas|mesa> <threads> <seconds>\n", argv[0]);
        return 2;
    }
    const std::string database = argv[1];
    const char* sql = std::strcmp(argv[2], "mesas") == 0 ? zelto::bench::kTablesSql : zelto::bench::kTableOrderSql;
    const int threads = std::atoi(argv[3]);
    const double seconds = std::atof(argv[4]);
    const std::string host = Env("ZELTO_DB_HOST", "127.0.0.1"), user = Env("ZELTO_DB_USER", "zelto"),
                      password = Env("ZELTO_DB_PASSWORD", "zelto");
    const unsigned port = static_cast<unsigned>(std::stoul(Env("ZELTO_DB_PORT", "33061")));

    mysql_library_init(0, nullptr, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long> done{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            MYSQL* m = mysql_init(nullptr);
            mysql_options(m, MYSQL_SET_CHARSET_NAME, "latin1");
            if (!mysql_real_connect(m, host.c_str(), user.c_str(), password.c_str(), database.c_str(), port, nullptr,
                                    0)) {
                std::fprintf(stderr, "connect: %s\n", mysql_error(m));
                failed = 1;
                return;
            }
            long local = 0;
            const size_t length = std::strlen(sql);
            while (!stop.load(std::memory_order_relaxed)) {
                if (mysql_real_query(m, sql, length) != 0) {
                    std::fprintf(stderr, "query: %s\n", mysql_error(m));
                    failed = 1;
                    break;
                }
                MYSQL_RES* result = mysql_store_result(m);
                while (MYSQL_ROW row = mysql_fetch_row(result)) (void)row;
                mysql_free_result(result);
                ++local;
            }
            done += local;
            mysql_close(m);
            mysql_thread_end();
        });
    }
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& w : workers) w.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failed) return 1;
    std::printf("queries/s %.0f\n", static_cast<double>(done.load()) / elapsed);
    return 0;
}
