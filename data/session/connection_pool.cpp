#include "data/session/connection_pool.h"

#include <errmsg.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "data/session/database_error.h"
#include "data/session/session_settings_sql.h"
#include "util/text.h"
#include "util/windows1252.h"

namespace zelto {

namespace {

constexpr size_t kMaxIdlePerKey = 64;
constexpr unsigned kConnectTimeoutSeconds = 60;

constexpr const char* kAllSessionsBusy = "Todas as conexões com o banco de dados estão em uso; tente novamente";

struct Pool {
    std::mutex mutex;
    std::unordered_map<std::string, std::vector<PooledSession*>> idle;  // newest at the back
    PoolStatistics stats;  // stats.open counts every session that holds a place under the cap
    SessionLimits limits;
    bool limits_set = false;
    // Signalled whenever a place may have come free: a session closed or
    // returned idle (an idle one of other settings can be closed for room).
    std::condition_variable freed;
    // Counted outside the lock: every statement looks.
    std::atomic<uint64_t> checks{0};
    // The session-settings statements for the limits' lock bound, one per form.
    std::shared_ptr<const std::vector<std::string>> settings;
};

// Never destroyed: request threads may still hand sessions back while the
// process ends.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

// Under the pool's lock: the limits taken in, and the session settings made
// for their lock bound.
void TakeLimits(Pool& pool, const SessionLimits& limits) {
    pool.limits = limits;
    pool.limits_set = true;
    auto settings = std::make_shared<std::vector<std::string>>();
    const auto seconds = static_cast<unsigned>(limits.lock_wait.count());
    for (int form = 0; form < kSessionSettingsForms; ++form) settings->push_back(SessionSettingsSql(form, seconds));
    pool.settings = std::move(settings);
}

// Under the pool's lock.
const SessionLimits& Limits(Pool& pool) {
    if (!pool.limits_set) TakeLimits(pool, SessionLimitsFromEnvironment());
    return pool.limits;
}

std::shared_ptr<const std::vector<std::string>> SettingsStatements() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    Limits(pool);
    return pool.settings;
}

// Closes the client side only; the caller settles the session's place.
void Disconnect(PooledSession* s) {
    if (s->mysql) mysql_close(s->mysql);
    delete s;
}

// Under the pool's lock: a session gave up its place.
void FreePlace(Pool& pool) {
    --pool.stats.open;
    pool.freed.notify_one();
}

// Under the pool's lock: the idle session unused for the longest time, of
// any settings.
PooledSession* TakeOldestIdle(Pool& pool) {
    std::vector<PooledSession*>* oldest = nullptr;
    for (auto& [key, list] : pool.idle)
        if (!list.empty() && (!oldest || list.front()->idle_since < oldest->front()->idle_since)) oldest = &list;
    if (!oldest) return nullptr;
    PooledSession* s = oldest->front();
    oldest->erase(oldest->begin());
    return s;
}

// Under the pool's lock: takes out of one settings' idle list (the oldest at
// the front) the sessions to let go, those unused for longer than the idle
// lifetime and any beyond the number kept; the caller closes them after the
// lock.
void TakeStaleIdle(std::vector<PooledSession*>& list, std::chrono::steady_clock::time_point now,
                   std::chrono::milliseconds lifetime, std::vector<PooledSession*>& out) {
    size_t stale = 0;
    while (stale < list.size() &&
           (now - list[stale]->idle_since > lifetime || list.size() - stale > kMaxIdlePerKey))
        ++stale;
    out.insert(out.end(), list.begin(), list.begin() + static_cast<long>(stale));
    list.erase(list.begin(), list.begin() + static_cast<long>(stale));
}

// What a lease gets: an idle session of its settings, or a place to connect a
// new one in (after closing `displaced`, the idle session whose place it took),
// or first the idle sessions of its settings that sat too long, to close
// before asking again.
struct Grant {
    PooledSession* idle = nullptr;
    PooledSession* displaced = nullptr;
    std::vector<PooledSession*> expired;
};

// One turn of the pool's lock in the usual case: an idle session is there.
Grant WaitForPlace(Pool& pool, const std::string& key) {
    std::unique_lock<std::mutex> lock(pool.mutex);
    const SessionLimits& limits = Limits(pool);
    std::optional<std::chrono::steady_clock::time_point> deadline;
    for (bool timed_out = false;;) {
        auto it = pool.idle.find(key);
        if (it != pool.idle.end() && !it->second.empty()) {
            // A session idle that long may have outlived the server's
            // patience; a new one is cheaper than finding out.
            Grant grant;
            TakeStaleIdle(it->second, std::chrono::steady_clock::now(), limits.idle_lifetime, grant.expired);
            if (!grant.expired.empty()) return grant;
            grant.idle = it->second.back();
            it->second.pop_back();
            ++pool.stats.reused;
            return grant;
        }
        if (pool.stats.open < limits.max_sessions) {
            pool.stats.peak_open = std::max(pool.stats.peak_open, ++pool.stats.open);
            return {};
        }
        if (PooledSession* other = TakeOldestIdle(pool)) return {nullptr, other, {}};
        if (timed_out) {
            ++pool.stats.refused;
            throw DatabaseError(0, kAllSessionsBusy);
        }
        if (!deadline) deadline = std::chrono::steady_clock::now() + limits.wait;
        ++pool.stats.waiting;
        timed_out = pool.freed.wait_until(lock, *deadline) == std::cv_status::timeout;
        --pool.stats.waiting;
    }
}

bool ReadCount(const char* name, size_t minimum, size_t& out) {
    const char* text = std::getenv(name);
    if (!text || !*text) return false;
    std::string_view v(text);
    size_t value = 0;
    auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (error != std::errc() || end != v.data() + v.size() || value < minimum) return false;
    out = value;
    return true;
}

void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

unsigned RunSimple(MYSQL* m, const char* sql) {
    if (mysql_query(m, sql) != 0) return mysql_errno(m);
    if (MYSQL_RES* r = mysql_store_result(m)) mysql_free_result(r);
    return mysql_errno(m);
}

}  // namespace

std::string ToSessionText(std::string_view utf8) {
    if (!IsAscii(utf8)) return Utf8ToWindows1252(utf8);
    return std::string(utf8);
}

std::string FromSessionText(std::string_view latin1) {
    if (!IsAscii(latin1)) return Windows1252ToUtf8(latin1);
    return std::string(latin1);
}

unsigned ApplySessionSettings(PooledSession& s) {
    const auto statements = SettingsStatements();
    unsigned error = 0;
    for (int variant = s.settings_variant; variant < kSessionSettingsForms; ++variant) {
        error = RunSimple(s.mysql, (*statements)[variant].c_str());
        if (error == 0) {
            s.settings_variant = variant;
            s.state_tracked = SessionSettingsTrackState(variant);
            break;
        }
        // Only an unknown variable makes the next, plainer form worth trying.
        if (error != 1193) return error;
    }
    if (error != 0) return error;
    static const std::string isolation = SessionIsolationSql();
    if (!s.state_tracked) error = RunSimple(s.mysql, isolation.c_str());
    s.needs_reset = false;
    return error;
}

bool SessionLooksAlive(PooledSession& s) {
    if (!s.mysql) return false;
    int fd = static_cast<int>(mysql_get_socket(s.mysql));
    if (fd < 0) return false;
    ThePool().checks.fetch_add(1, std::memory_order_relaxed);
    // An idle session never has anything to read: readable means the server
    // closed it or sent its last words before doing so.
    pollfd p{fd, POLLIN, 0};
    s.checked = ::poll(&p, 1, 0) == 0;
    return s.checked;
}

void CloseSession(PooledSession* s) {
    if (!s) return;
    Disconnect(s);
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    FreePlace(pool);
}

void DropSession(PooledSession* s) {
    if (!s) return;
    CloseSession(s);
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    ++pool.stats.dropped;
}

SessionLimits SessionLimitsFromEnvironment() {
    SessionLimits limits;
    ReadCount("ZELTO_DB_MAX_SESSIONS", 1, limits.max_sessions);
    // A day is already far longer than any request should wait.
    if (size_t seconds = 0; ReadCount("ZELTO_DB_SESSION_WAIT_SECONDS", 0, seconds) && seconds <= 86400)
        limits.wait = std::chrono::seconds(seconds);
    if (size_t seconds = 0; ReadCount("ZELTO_DB_LOCK_WAIT_SECONDS", 1, seconds) && seconds <= 86400)
        limits.lock_wait = std::chrono::seconds(seconds);
    return limits;
}

SessionLimits CurrentSessionLimits() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return Limits(pool);
}

void SetSessionLimits(const SessionLimits& limits) {
    Pool& pool = ThePool();
    std::vector<PooledSession*> to_close;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        TakeLimits(pool, limits);
        while (pool.stats.open - to_close.size() > limits.max_sessions)
            if (PooledSession* s = TakeOldestIdle(pool)) to_close.push_back(s);
            else break;
        pool.stats.peak_open = pool.stats.open - to_close.size();
        // Waiters may now fit under a raised cap.
        pool.freed.notify_all();
    }
    for (PooledSession* s : to_close) CloseSession(s);
}

namespace {

// Connects a new session in a place already taken; gives the place up when
// connecting fails.
PooledSession* Connect(const ConnectionSettings& settings, std::string key) {
    Pool& pool = ThePool();
    MYSQL* m = mysql_init(nullptr);
    if (!m) {
        std::lock_guard<std::mutex> lock(pool.mutex);
        FreePlace(pool);
        throw DatabaseError(CR_OUT_OF_MEMORY, "mysql_init failed");
    }
    auto* s = new PooledSession;
    s->mysql = m;
    s->key = std::move(key);
    s->database = ToSessionText(settings.database);
    unsigned timeout = kConnectTimeoutSeconds;
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    unsigned protocol = MYSQL_PROTOCOL_TCP;  // "localhost" means TCP here, as on the store's machines
    mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "latin1");
    std::string host = ToSessionText(settings.host), user = ToSessionText(settings.user),
                password = ToSessionText(settings.password);
    if (!mysql_real_connect(m, host.c_str(), user.c_str(), password.c_str(),
                            s->database.empty() ? nullptr : s->database.c_str(), settings.Port(), nullptr, 0)) {
        unsigned code = mysql_errno(m);
        std::string message = FromSessionText(mysql_error(m));
        CloseSession(s);
        throw DatabaseError(code, message);
    }
    if (unsigned error = ApplySessionSettings(*s); error != 0) {
        std::string message = FromSessionText(mysql_error(m));
        CloseSession(s);
        throw DatabaseError(error, message);
    }
    s->checked = true;
    std::lock_guard<std::mutex> lock(pool.mutex);
    ++pool.stats.opened;
    return s;
}

}  // namespace

PooledSession* AcquireSession(const ConnectionSettings& settings) {
    InitLibrary();
    std::string key = settings.Key();
    Pool& pool = ThePool();
    for (;;) {
        Grant grant = WaitForPlace(pool, key);
        if (!grant.expired.empty()) {
            for (PooledSession* s : grant.expired) CloseSession(s);
            continue;
        }
        if (grant.displaced) {
            Disconnect(grant.displaced);
            std::lock_guard<std::mutex> lock(pool.mutex);
            ++pool.stats.dropped;
        }
        if (!grant.idle) return Connect(settings, std::move(key));
        grant.idle->checked = false;
        return grant.idle;
    }
}

PooledSession* AcquireCheckedSession(const ConnectionSettings& settings) {
    for (;;) {
        PooledSession* s = AcquireSession(settings);
        if (s->checked || SessionLooksAlive(*s)) return s;
        DropSession(s);
    }
}

PooledSession* ReplaceSession(PooledSession* s, const ConnectionSettings& settings) {
    Disconnect(s);
    {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        ++pool.stats.dropped;
    }
    return Connect(settings, settings.Key());
}

bool ResetSession(PooledSession& s) {
    // The server's reset keeps the current database: a lease that switched to
    // another ("use ...") would hand its choice on.
    bool ok = s.mysql && mysql_reset_connection(s.mysql) == 0 &&
              (s.database.empty() || mysql_select_db(s.mysql, s.database.c_str()) == 0) &&
              ApplySessionSettings(s) == 0;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    ++pool.stats.resets;
    return ok;
}

void ReleaseSession(PooledSession* s) {
    if (!s) return;
    Pool& pool = ThePool();
    bool keep = s->mysql != nullptr;
    if (keep) {
        unsigned status = s->mysql->server_status;
        bool open_transaction = (status & SERVER_STATUS_IN_TRANS) || !(status & SERVER_STATUS_AUTOCOMMIT);
        if (s->needs_reset || !s->state_tracked || open_transaction) keep = ResetSession(*s);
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
        std::vector<PooledSession*>& idle = pool.idle[s->key];
        // Over a cap lowered while it was leased: the session is not kept.
        if (pool.stats.open > Limits(pool).max_sessions) {
            to_close.push_back(s);
            ++pool.stats.dropped;
        } else {
            idle.push_back(s);
            pool.freed.notify_one();
        }
        TakeStaleIdle(idle, now, Limits(pool).idle_lifetime, to_close);
    }
    for (PooledSession* old : to_close) CloseSession(old);
}

size_t CloseIdleSessions() {
    Pool& pool = ThePool();
    std::vector<PooledSession*> to_close;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        const auto lifetime = Limits(pool).idle_lifetime;
        const auto now = std::chrono::steady_clock::now();
        for (auto& [key, list] : pool.idle) TakeStaleIdle(list, now, lifetime, to_close);
    }
    // Each keeps its place under the cap until it is closed: a lease never
    // connects past the cap while the housekeeping closes.
    for (PooledSession* s : to_close) CloseSession(s);
    return to_close.size();
}

PoolStatistics GetPoolStatistics() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    PoolStatistics stats = pool.stats;
    stats.checks = pool.checks.load(std::memory_order_relaxed);
    stats.idle = 0;
    for (auto& [key, list] : pool.idle) stats.idle += list.size();
    return stats;
}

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
