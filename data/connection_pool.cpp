/*
 * Pools MySQL sessions by connection key, in one process-wide pool behind a mutex. AcquireSession
 * takes the newest idle session for the key and checks it with a zero-timeout poll. Dead ones are
 * closed and the next is tried; when none is left it opens a new session over TCP in latin1 and
 * applies the session settings. ReleaseSession resets a session whose lease may have left state
 * behind, pushes it onto the back of its key's list and trims the oldest from the front by age and
 * count. Sessions are always closed outside the mutex, and the counters are changed only under it.
 */
#include "data/connection_pool.h"

#include <errmsg.h>
#include <poll.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "data/connection.h"
#include "util/text.h"

namespace zelto {

namespace {

// Cap on idle sessions per key. Sessions beyond it are closed from the front, the oldest end, on
// each release.
constexpr size_t kMaxIdlePerKey = 64;
// An idle session older than this is closed the next time any session of the same key is released.
constexpr auto kMaxIdleTime = std::chrono::minutes(5);
constexpr unsigned kConnectTimeoutSeconds = 60;

struct Pool {
    std::mutex mutex;
    std::unordered_map<std::string, std::vector<PooledSession*>> idle;  // newest at the back
    PoolStatistics stats;
};

// Never destroyed: request threads may still hand sessions back while the
// process ends.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

void InitLibrary() {
    static std::once_flag once;
    // call_once makes the library initialise exactly once, even when the first acquisitions race
    // on several threads.
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// The session settings, most specific form first: older servers lack the
// state tracker or name the isolation variable differently.
const char* const kSettingsStatements[] = {
    "SET NAMES latin1, sql_mode = CONCAT_WS(',', NULLIF(@@session.sql_mode, ''), 'NO_BACKSLASH_ESCAPES'), "
    "session_track_state_change = 1, tx_isolation = 'READ-COMMITTED'",
    "SET NAMES latin1, sql_mode = CONCAT_WS(',', NULLIF(@@session.sql_mode, ''), 'NO_BACKSLASH_ESCAPES'), "
    "session_track_state_change = 1, transaction_isolation = 'READ-COMMITTED'",
    "SET NAMES latin1, sql_mode = CONCAT_WS(',', NULLIF(@@session.sql_mode, ''), 'NO_BACKSLASH_ESCAPES')",
};

// Returns 0 or the MySQL error number. Any result set is stored and freed so the connection is
// ready for its next command.
unsigned RunSimple(MYSQL* m, const char* sql) {
    if (mysql_query(m, sql) != 0) return mysql_errno(m);
    if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
    return mysql_errno(m);
}

}  // namespace

// Text that is all ASCII is copied unchanged. The conversion runs only once a byte of 0x80 or
// above appears.
std::string ToSessionText(std::string_view utf8) {
    for (unsigned char c : utf8)
        if (c >= 0x80) return Utf8ToLatin1(utf8);
    return std::string(utf8);
}

std::string FromSessionText(std::string_view latin1) {
    for (unsigned char c : latin1)
        if (c >= 0x80) return Latin1ToUtf8(latin1);
    return std::string(latin1);
}

unsigned ApplySessionSettings(PooledSession& s) {
    unsigned error = 0;
    // Starts from the form this session last accepted, so a reset does not retry forms already
    // refused. Example: form 0 fails with 1193 and form 1 succeeds, so settings_variant becomes 1
    // and state tracking is on. If all three fail with 1193, the loop ends holding that error.
    for (int variant = s.settings_variant; variant < 3; ++variant) {
        error = RunSimple(s.mysql, kSettingsStatements[variant]);
        if (error == 0) {
            s.settings_variant = variant;
            // Only forms 0 and 1 switch on session_track_state_change.
            s.state_tracked = variant < 2;
            break;
        }
        // Only an unknown variable makes the next, plainer form worth trying.
        if (error != 1193) return error;
    }
    if (error != 0) return error;
    // Form 2 leaves out the isolation level, so it is set by a separate statement.
    if (!s.state_tracked) error = RunSimple(s.mysql, "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
    s.needs_reset = false;
    return error;
}

bool SessionLooksAlive(const PooledSession& s) {
    if (!s.mysql) return false;
    int fd = static_cast<int>(mysql_get_socket(s.mysql));
    if (fd < 0) return false;
    // An idle session never has anything to read: readable means the server
    // closed it or sent its last words before doing so.
    pollfd p{fd, POLLIN, 0};
    // A zero timeout returns at once. A poll error or any readable event both count as dead; only
    // "nothing ready" counts as alive.
    int r = ::poll(&p, 1, 0);
    return r == 0;
}

void CloseSession(PooledSession* s) {
    if (!s) return;
    if (s->mysql) mysql_close(s->mysql);
    delete s;
}

PooledSession* AcquireSession(const ConnectionSettings& settings) {
    InitLibrary();
    std::string key = settings.Key();
    Pool& pool = ThePool();
    // Pops idle sessions newest first until a live one is found or the key's list is empty. Each
    // dead session popped is closed and counted as dropped.
    for (;;) {
        PooledSession* s = nullptr;
        {
            std::lock_guard<std::mutex> lock(pool.mutex);
            auto it = pool.idle.find(key);
            if (it != pool.idle.end() && !it->second.empty()) {
                s = it->second.back();
                it->second.pop_back();
            }
        }
        if (!s) break;
        // The liveness check runs without the mutex, so other threads are not held up during the
        // poll.
        if (SessionLooksAlive(*s)) {
            std::lock_guard<std::mutex> lock(pool.mutex);
            ++pool.stats.reused;
            return s;
        }
        CloseSession(s);
        std::lock_guard<std::mutex> lock(pool.mutex);
        ++pool.stats.dropped;
    }

    MYSQL* m = mysql_init(nullptr);
    if (!m) throw DatabaseError(CR_OUT_OF_MEMORY, "mysql_init failed");
    unsigned timeout = kConnectTimeoutSeconds;
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    unsigned protocol = MYSQL_PROTOCOL_TCP;  // "localhost" means TCP here, as on the store's machines
    mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "latin1");
    // The session speaks latin1, so login texts are converted before connecting.
    std::string host = ToSessionText(settings.host), user = ToSessionText(settings.user),
                password = ToSessionText(settings.password), database = ToSessionText(settings.database);
    if (!mysql_real_connect(m, host.c_str(), user.c_str(), password.c_str(),
                            database.empty() ? nullptr : database.c_str(), settings.Port(), nullptr, 0)) {
        // The code and message are copied before mysql_close frees the handle they live in.
        unsigned code = mysql_errno(m);
        std::string message = FromSessionText(mysql_error(m));
        mysql_close(m);
        throw DatabaseError(code, message);
    }
    auto* s = new PooledSession;
    s->mysql = m;
    s->key = std::move(key);
    // A session whose settings fail is closed, never pooled, and the error is raised.
    if (unsigned error = ApplySessionSettings(*s); error != 0) {
        std::string message = FromSessionText(mysql_error(m));
        CloseSession(s);
        throw DatabaseError(error, message);
    }
    std::lock_guard<std::mutex> lock(pool.mutex);
    ++pool.stats.opened;
    return s;
}

void ReleaseSession(PooledSession* s) {
    if (!s) return;
    Pool& pool = ThePool();
    // A session with no MYSQL handle is closed rather than pooled.
    bool keep = s->mysql != nullptr;
    if (keep) {
        unsigned status = s->mysql->server_status;
        // A transaction counts as open when the server reports one in progress or when autocommit
        // is off.
        bool open_transaction = (status & SERVER_STATUS_IN_TRANS) || !(status & SERVER_STATUS_AUTOCOMMIT);
        // A reset is done when the lease flagged it, when the server cannot report state changes,
        // or when a transaction is open. The settings are applied again after the reset.
        if (s->needs_reset || !s->state_tracked || open_transaction) {
            keep = mysql_reset_connection(s->mysql) == 0 && ApplySessionSettings(*s) == 0;
            std::lock_guard<std::mutex> lock(pool.mutex);
            // Resets are counted even when they fail; the failed session is then also counted as
            // dropped below.
            ++pool.stats.resets;
        }
    }
    if (!keep) {
        CloseSession(s);
        std::lock_guard<std::mutex> lock(pool.mutex);
        ++pool.stats.dropped;
        return;
    }
    auto now = std::chrono::steady_clock::now();
    s->idle_since = now;
    std::vector<PooledSession*> to_close;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        auto& list = pool.idle[s->key];
        list.push_back(s);
        // The oldest idle sessions sit at the front: let go of those unused
        // for long, and of any beyond the cap.
        size_t stale = 0;
        // Example: with a cap of 64 and 65 entries after the push, none of them old, stale becomes
        // 1 and only the front entry goes. The loop stops at the first entry that is neither old
        // nor over the cap.
        while (stale < list.size() &&
               (now - list[stale]->idle_since > kMaxIdleTime || list.size() - stale > kMaxIdlePerKey))
            ++stale;
        to_close.assign(list.begin(), list.begin() + static_cast<long>(stale));
        list.erase(list.begin(), list.begin() + static_cast<long>(stale));
    }
    // Closing happens after the mutex is released, so network shutdowns do not block other
    // threads.
    for (PooledSession* old : to_close) CloseSession(old);
}

PoolStatistics GetPoolStatistics() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    PoolStatistics stats = pool.stats;
    // The idle count is recomputed from the lists on each call; the stored counter is not kept
    // current.
    stats.idle = 0;
    for (auto& [key, list] : pool.idle) stats.idle += list.size();
    return stats;
}

// Only idle sessions are closed. Sessions out on lease are untouched and come back through
// ReleaseSession as usual.
void ClearConnectionPool() {
    Pool& pool = ThePool();
    std::vector<PooledSession*> all;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        for (auto& [key, list] : pool.idle) all.insert(all.end(), list.begin(), list.end());
        pool.idle.clear();
    }
    for (PooledSession* s : all) CloseSession(s);
}

}  // namespace zelto
