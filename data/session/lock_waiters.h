// How many requests may wait at once for a named lock (NamedLock) that
// another session holds.
//
// A request that waits for a lock holds its handler's worker and a database
// session all the while (up to the lock's wait). Without a bound, a crowd of
// writers piling onto one busy record takes every worker and every session
// of the process, and requests that touch nothing locked (a table grid, a
// write to another table) queue behind them or fail for want of a session.
// So waiters are counted per lock and all together: past either bound a
// request is refused at once with its lock's busy text, as if its wait had
// run out, and gives its worker and session back. Taking a free lock never
// counts: only waiting does.
//
// The bound on all waiters together is a share of what the process has: at
// most the set number (by default half of the web server's 256 workers) and
// never more than half of the database sessions the pool may open, so the
// other half always stays with requests that wait on no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zelto {

struct LockWaitLimits {
    size_t per_lock = 64;  // waiters on one lock
    size_t total = 128;    // waiters on all locks together
};
// ZELTO_LOCK_MAX_WAITERS_PER_KEY and ZELTO_LOCK_MAX_WAITERS (each at least
// 1); a missing or unreadable value keeps its default.
LockWaitLimits LockWaitLimitsFromEnvironment();

// The most waiters on all locks together with `max_sessions` database
// sessions: the set total, but at most half the sessions (at least one).
size_t LockWaiterShare(const LockWaitLimits& limits, size_t max_sessions);

struct LockWaitStatistics {
    size_t waiting = 0;    // requests waiting for a lock now
    size_t peak = 0;       // most waiting at once since the limits were last set
    uint64_t refused = 0;  // requests refused because too many were waiting
};

// The counts of waiters, per lock name and in all. One process-wide gate
// serves NamedLock (LockWaitGate::Process()); tests make their own.
class LockWaitGate {
public:
    // A place among the waiters of one lock, given back when it goes.
    class Place {
    public:
        Place(Place&& other) noexcept : gate_(other.gate_), name_(std::move(other.name_)) { other.gate_ = nullptr; }
        Place& operator=(Place&&) = delete;
        ~Place();

    private:
        friend class LockWaitGate;
        Place(LockWaitGate& gate, std::string name) : gate_(&gate), name_(std::move(name)) {}
        LockWaitGate* gate_;
        std::string name_;
    };

    explicit LockWaitGate(LockWaitLimits limits) : limits_(limits) {}
    LockWaitGate(const LockWaitGate&) = delete;
    LockWaitGate& operator=(const LockWaitGate&) = delete;

    // A place to wait for the lock named `name` (the database's own name of
    // the lock, so keys the database takes as equal count as one lock), in a
    // process that may open `max_sessions` database sessions; nothing when
    // the lock or all locks together have as many waiters as they may.
    std::optional<Place> Enter(std::string_view name, size_t max_sessions);

    void SetLimits(LockWaitLimits limits);
    LockWaitLimits Limits() const;
    LockWaitStatistics Statistics() const;

    // The gate of the process; its limits come from the environment.
    static LockWaitGate& Process();

private:
    void Leave(const std::string& name) noexcept;

    mutable std::mutex mutex_;
    LockWaitLimits limits_;
    std::unordered_map<std::string, size_t> waiters_;  // lock name -> waiters now (never 0)
    LockWaitStatistics stats_;
};

// A place among the waiters of the lock named `name` at the process gate,
// its total cut to the share of the pool's session cap in force now.
std::optional<LockWaitGate::Place> EnterLockWait(std::string_view name);
// Replaces the process gate's limits (tests).
void SetLockWaitLimits(const LockWaitLimits& limits);
LockWaitLimits CurrentLockWaitLimits();
LockWaitStatistics GetLockWaitStatistics();

}  // namespace zelto
