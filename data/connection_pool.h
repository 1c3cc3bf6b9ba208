// The pool of MySQL sessions behind Connection. Sessions are kept per
// connection settings (server, database and login); one is handed to a single
// Connection at a time and comes back clean or not at all.
#pragma once

#include <mysql.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/connection_settings.h"

namespace zelto {

struct PooledSession {
    MYSQL* mysql = nullptr;
    std::string key;
    // Something the last lease did may outlive it (session variable, user
    // variable, temporary table, lock, failed statement): reset before reuse.
    bool needs_reset = false;
    // The server reports session-state changes in its OK packets.
    bool state_tracked = false;
    // Which form of the session-settings statement this server accepts.
    int settings_variant = 0;
    std::chrono::steady_clock::time_point idle_since;
};

// A session for the settings: an idle pooled one that is still alive, else a
// new one (connect time-out 60 s). Raises DatabaseError when connecting fails.
PooledSession* AcquireSession(const ConnectionSettings& settings);
// Takes a session back: resets it when needed, closes it when broken.
void ReleaseSession(PooledSession* session);
// Closes a session without pooling it (broken or lost).
void CloseSession(PooledSession* session);
// False when the server has closed the session's socket (killed, timed out,
// restarted). Costs no round trip.
bool SessionLooksAlive(const PooledSession& session);
// Applies the session settings (latin1, sql_mode with NO_BACKSLASH_ESCAPES,
// read committed, state tracking). Returns the MySQL error number, 0 on success.
unsigned ApplySessionSettings(PooledSession& session);

struct PoolStatistics {
    uint64_t opened = 0;   // sessions connected
    uint64_t reused = 0;   // leases served by an idle session
    uint64_t resets = 0;   // sessions reset on their way back
    uint64_t dropped = 0;  // sessions closed as broken or dead
    size_t idle = 0;       // idle sessions now
};
PoolStatistics GetPoolStatistics();
// Closes every idle session (tests, and a clean stop).
void ClearConnectionPool();

// UTF-8 <-> Latin-1 at the session boundary; "?" for what Latin-1 cannot hold.
std::string ToSessionText(std::string_view utf8);
std::string FromSessionText(std::string_view latin1);

}  // namespace zelto
