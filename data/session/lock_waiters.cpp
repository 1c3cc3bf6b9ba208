/*
 * Counts the requests waiting for named locks, per lock name and in all, under one mutex. Enter
 * hands out a Place whose destructor calls Leave, so each admitted waiter lowers both counts once
 * when its Place goes, and a moved-from Place lowers nothing. The process gate reads its limits
 * from the environment on first use; SetLimits may replace them later.
 */
#include "data/session/lock_waiters.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "data/session/connection_pool.h"

namespace zelto {

namespace {

// Accepts only a whole decimal number of at least 1: "", "0", "-3" or "12x" return false and leave
// `out` untouched.
bool ReadCount(const char* name, size_t& out) {
    const char* text = std::getenv(name);
    if (!text || !*text) return false;
    std::string_view v(text);
    size_t value = 0;
    auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (error != std::errc() || end != v.data() + v.size() || value < 1) return false;
    out = value;
    return true;
}

}  // namespace

LockWaitLimits LockWaitLimitsFromEnvironment() {
    LockWaitLimits limits;
    ReadCount("ZELTO_LOCK_MAX_WAITERS_PER_KEY", limits.per_lock);
    ReadCount("ZELTO_LOCK_MAX_WAITERS", limits.total);
    return limits;
}

size_t LockWaiterShare(const LockWaitLimits& limits, size_t max_sessions) {
    // With a total of 128 and 40 sessions, this gives min(128, 20) = 20; with 1 session, 1 / 2 =
    // 0, which is raised to 1.
    return std::max<size_t>(1, std::min(limits.total, max_sessions / 2));
}

LockWaitGate::Place::~Place() {
    if (gate_) gate_->Leave(name_);
}

std::optional<LockWaitGate::Place> LockWaitGate::Enter(std::string_view name, size_t max_sessions) {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t total = LockWaiterShare(limits_, max_sessions);
    auto it = waiters_.find(std::string(name));
    const size_t on_this = it == waiters_.end() ? 0 : it->second;
    // A refused request is only counted: it adds no map entry and does not raise waiting.
    if (stats_.waiting >= total || on_this >= limits_.per_lock) {
        ++stats_.refused;
        return std::nullopt;
    }
    // The entry is made only on admission, so the map never holds a name with 0 waiters.
    if (it == waiters_.end()) it = waiters_.emplace(std::string(name), 0).first;
    ++it->second;
    stats_.peak = std::max(stats_.peak, ++stats_.waiting);
    return Place(*this, it->first);
}

void LockWaitGate::Leave(const std::string& name) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    --stats_.waiting;
    auto it = waiters_.find(name);
    // Erasing at zero keeps that rule after the last waiter of a lock leaves.
    if (it != waiters_.end() && --it->second == 0) waiters_.erase(it);
}

void LockWaitGate::SetLimits(LockWaitLimits limits) {
    std::lock_guard<std::mutex> lock(mutex_);
    limits_ = limits;
    // The peak restarts from the current count, so it measures only the time under the new limits.
    stats_.peak = stats_.waiting;
}

LockWaitLimits LockWaitGate::Limits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return limits_;
}

LockWaitStatistics LockWaitGate::Statistics() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stats_;
}

LockWaitGate& LockWaitGate::Process() {
    // Never destroyed: request threads may still leave it while the process ends.
    static LockWaitGate* gate = new LockWaitGate(LockWaitLimitsFromEnvironment());
    return *gate;
}

std::optional<LockWaitGate::Place> EnterLockWait(std::string_view name) {
    // The session cap is read on every call, so the share follows the pool's cap in force at the
    // time.
    return LockWaitGate::Process().Enter(name, CurrentSessionLimits().max_sessions);
}

void SetLockWaitLimits(const LockWaitLimits& limits) { LockWaitGate::Process().SetLimits(limits); }

LockWaitLimits CurrentLockWaitLimits() { return LockWaitGate::Process().Limits(); }

LockWaitStatistics GetLockWaitStatistics() { return LockWaitGate::Process().Statistics(); }

}  // namespace zelto
