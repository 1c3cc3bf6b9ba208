// The pool of MySQL sessions behind Connection. Sessions are kept per
// connection settings (server, database and login); one is handed to a single
// Connection at a time and comes back clean or not at all.
//
// The database server is shared with the store's tills and desktop programs,
// so the process never holds more than a set number of sessions at once:
// idle ones in the pool, leased ones and the service-wide connection's all
// count. A lease that finds none free closes an idle session of other
// settings to make room, else waits for one to come back or be closed, and
// gives up after a set time. Idle sessions past the idle lifetime are closed
// by the server's housekeeping (CloseIdleSessions), without waiting for a
// lease: after a burst the others' room comes back on time.
#pragma once

#include <mysql.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/session/connection_settings.h"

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
    // The database of its settings (Latin-1), chosen again after a reset.
    std::string database;
    std::chrono::steady_clock::time_point idle_since;
    // Known alive since its lease began: connected in it, or looked at
    // (SessionLooksAlive) by the lease. A session comes out of the pool
    // unchecked; its first use checks it.
    bool checked = false;
    // The longest statement the server takes (its max_allowed_packet), asked
    // at the session's first long statement; 0 = not asked yet.
    uint64_t max_statement_bytes = 0;
};

// How many sessions the process may hold open at once, how long a lease
// waits for one to come free before it gives up, how long a statement of a
// session waits for a lock another session holds (a table's or a row's)
// before it fails with error 1205 (data/session/session_settings_sql.h), and
// how long a session may sit idle in the pool before it is closed.
struct SessionLimits {
    size_t max_sessions = 200;
    std::chrono::milliseconds wait = std::chrono::seconds(10);
    std::chrono::seconds lock_wait = std::chrono::seconds(10);
    std::chrono::milliseconds idle_lifetime = std::chrono::minutes(5);
};
// ZELTO_DB_MAX_SESSIONS (at least 1), ZELTO_DB_SESSION_WAIT_SECONDS (whole
// seconds, 0 gives up at once) and ZELTO_DB_LOCK_WAIT_SECONDS (whole seconds,
// at least 1); a missing or unreadable value keeps its default. The idle
// lifetime is not read: always its default.
SessionLimits SessionLimitsFromEnvironment();
// The limits in force: taken from the environment at the first lease.
SessionLimits CurrentSessionLimits();
// Replaces the limits (tests); idle sessions beyond a lowered cap are closed
// now, leased ones when they come back. A new lock bound applies to sessions
// as they connect or are reset.
void SetSessionLimits(const SessionLimits& limits);

// A session for the settings: an idle pooled one that has not sat idle past
// the idle lifetime (older ones are closed), else a new one (connect
// time-out 60 s). A pooled one is handed out unchecked: the server may have
// dropped it meanwhile, which its first use finds out (SessionLooksAlive)
// without a round trip. Raises DatabaseError when connecting fails or when no
// session came free within the wait.
PooledSession* AcquireSession(const ConnectionSettings& settings);
// The same, checked: a pooled session the server dropped is closed and the
// next one taken.
PooledSession* AcquireCheckedSession(const ConnectionSettings& settings);
// Takes a session back: resets it when needed, closes it when broken. Of the
// idle sessions of its settings at most 64 are kept, and none past the idle
// lifetime: the oldest go first.
void ReleaseSession(PooledSession* session);
// Closes the idle sessions, of every settings, that sat unused past the idle
// lifetime; returns how many. For a periodic housekeeping (the service runs
// it every second on the web server's housekeeping thread): closing may wait
// briefly on the network, so never from a thread that must not block. The
// pool's lock is not held while closing.
size_t CloseIdleSessions();
// Closes a session without pooling it (broken or lost); its place under the
// cap goes to a waiting lease.
void CloseSession(PooledSession* session);
// The same for a leased session found dead or broken, counted as dropped.
void DropSession(PooledSession* session);
// A leased session the server dropped, replaced in the place it holds: closed
// (counted as dropped) and a new one connected for the settings without
// waiting for room under the cap. Raises DatabaseError, the place given up,
// when connecting fails.
PooledSession* ReplaceSession(PooledSession* session, const ConnectionSettings& settings);
// Resets a leased session in place (the reset ReleaseSession does), so it
// keeps its place under the cap: the server's reset, the settings' database
// chosen again and the session settings applied. False when the reset
// failed: close it.
bool ResetSession(PooledSession& session);
// False when the server has closed the session's socket (killed, timed out,
// restarted). Costs no round trip: one look at the socket. True marks the
// session checked.
bool SessionLooksAlive(PooledSession& session);
// Applies the session settings (latin1, sql_mode with NO_BACKSLASH_ESCAPES,
// read committed, state tracking, the lock bound of the limits in force).
// Returns the MySQL error number, 0 on success.
unsigned ApplySessionSettings(PooledSession& session);

struct PoolStatistics {
    uint64_t opened = 0;   // sessions connected
    uint64_t reused = 0;   // leases served by an idle session
    uint64_t resets = 0;   // sessions reset, on their way back or in place
    uint64_t dropped = 0;  // sessions closed as broken or dead
    uint64_t refused = 0;  // leases that found no session free within the wait
    uint64_t checks = 0;   // looks at a session's socket for life
    size_t idle = 0;       // idle sessions now
    size_t open = 0;       // sessions open now (idle, leased or connecting)
    size_t peak_open = 0;  // most open at once since the limits were last set
    size_t waiting = 0;    // leases waiting for a session now
};
PoolStatistics GetPoolStatistics();
// Closes every idle session (tests, and a clean stop).
void ClearConnectionPool();

// UTF-8 <-> the sessions' latin1, which is Windows-1252 (util/windows1252.h),
// at the session boundary; "?" for what the code page cannot hold.
std::string ToSessionText(std::string_view utf8);
std::string FromSessionText(std::string_view latin1);

}  // namespace zelto
