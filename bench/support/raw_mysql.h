// What the benchmarks share: the private server's settings from the
// environment, the raw C client as the baseline (a session, and the loop
// that runs a request's statements on kept connections), and a seconds clock.
#pragma once

#include <mysql.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/session/session_mode.h"

namespace zelto::bench {

using Clock = std::chrono::steady_clock;

inline std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

struct Server {
    std::string host = Env("ZELTO_DB_HOST", "127.0.0.1");
    unsigned port = static_cast<unsigned>(std::stoul(Env("ZELTO_DB_PORT", "33061")));
    std::string user = Env("ZELTO_DB_USER", "zelto");
    std::string password = Env("ZELTO_DB_PASSWORD", "zelto");
};

// A raw client session over TCP in latin1, as the baseline runs.
inline MYSQL* Raw(const Server& s, const std::string& db) {
    MYSQL* m = mysql_init(nullptr);
    unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "latin1");
    const std::string init = "SET SESSION sql_mode='" + std::string(kSessionSqlMode) + "'";
    mysql_options(m, MYSQL_INIT_COMMAND, init.c_str());  // the service's session mode
    if (!mysql_real_connect(m, s.host.c_str(), s.user.c_str(), s.password.c_str(), db.empty() ? nullptr : db.c_str(),
                            s.port, nullptr, CLIENT_MULTI_STATEMENTS))
        throw std::runtime_error(std::string("connect: ") + mysql_error(m));
    return m;
}

// Runs statements, discarding any results.
inline void Run(MYSQL* m, const std::string& sql) {
    if (mysql_real_query(m, sql.data(), sql.size()) != 0) throw std::runtime_error(mysql_error(m));
    do {
        if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
    } while (mysql_next_result(m) == 0);
}

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The baseline's loop: `threads` kept connections each run `statements` in
// turn, fetching every row, for `seconds`. Returns rounds per second (one
// round: all the statements once), or -1 after printing what failed.
// Two settings of the environment make the baseline look like the service to
// the database server, to tell apart what costs the server more per request:
//   RAW_SESSION=service  each connection first takes the service's session
//                        settings (NO_BACKSLASH_ESCAPES, the state tracker,
//                        read-committed isolation);
//   RAW_PAUSE_US=N       each connection waits N microseconds between rounds,
//                        as a session of the service's pool does between the
//                        requests it serves.
inline double RawStatementRate(const std::string& database, const std::vector<std::string>& statements, int threads,
                               double seconds) {
    const Server server;
    const bool service_session = Env("RAW_SESSION", "") == "service";
    const auto pause = std::chrono::microseconds(std::stol(Env("RAW_PAUSE_US", "0")));
    mysql_library_init(0, nullptr, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long> done{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            MYSQL* m = nullptr;
            try {
                m = Raw(server, database);
                if (service_session)
                    Run(m, "SET sql_mode = CONCAT_WS(',', NULLIF(@@session.sql_mode, ''), 'NO_BACKSLASH_ESCAPES'),"
                           " session_track_state_change = 1, tx_isolation = 'READ-COMMITTED'");
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                failed = 1;
                mysql_thread_end();
                return;
            }
            long local = 0;
            while (!stop.load(std::memory_order_relaxed) && !failed) {
                for (const std::string& sql : statements) {
                    if (mysql_real_query(m, sql.data(), sql.size()) != 0) {
                        std::fprintf(stderr, "query: %s\n", mysql_error(m));
                        failed = 1;
                        break;
                    }
                    MYSQL_RES* result = mysql_store_result(m);
                    while (MYSQL_ROW row = mysql_fetch_row(result)) (void)row;
                    mysql_free_result(result);
                }
                ++local;
                if (pause.count() > 0) std::this_thread::sleep_for(pause);
            }
            done += local;
            mysql_close(m);
            mysql_thread_end();
        });
    }
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& w : workers) w.join();
    if (failed) return -1;
    return static_cast<double>(done.load()) / Seconds(Clock::now() - start);
}

}  // namespace zelto::bench
