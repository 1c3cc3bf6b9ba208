// What the benchmarks share: the private server's settings from the
// environment, the raw C client as the baseline, and a seconds clock.
#pragma once

#include <mysql.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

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

}  // namespace zelto::bench
