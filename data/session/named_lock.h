// A named lock of the database server (GET_LOCK), held by one connection's
// session. Writers that must not overlap across service processes (and
// across machines sharing the database) take the same name; the server gives
// the lock back when the session ends, so a crashed process never leaves one
// behind.
//
// The connection knows it holds the lock: when its session is lost while the
// lock is held, every later statement on it fails instead of carrying on in a
// fresh session without the lock.
#pragma once

#include <string>
#include <string_view>

#include "data/session/connection.h"

namespace zelto {

class NamedLock {
public:
    // Takes the lock of (`kind`, `key`) in the connection's database, waiting
    // up to `wait_seconds`; raises std::runtime_error with `busy_message` when
    // it cannot be had in time, or at once when the lock (or all locks
    // together) already has as many waiters as the process lets wait
    // (lock_waiters.h). Keys that the database compares as equal ("40",
    // "40 ", case) name one lock, so the lock follows the rows it guards.
    NamedLock(Connection& connection, std::string_view kind, std::string_view key, int wait_seconds,
              std::string_view busy_message);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Gives the lock back now (the destructor then does nothing).
    void Release() noexcept;

private:
    Connection& connection_;
    std::string name_sql_;  // the lock's name as an SQL literal
    bool held_ = false;
};

}  // namespace zelto
