// Locks another program holds (tables locked with LOCK TABLES, rows of a
// transaction it leaves open) while the service's sessions wait at most one
// second for a lock: every statement of the service that needs one of them
// fails with error 1205 after that second, whichever path of a route runs it
// (a read before the route's transaction, a statement inside it, one outside
// any).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/session/connection.h"
#include "data/session/connection_pool.h"

namespace zelto::test {

// The failure shapes a busy database's text travels in: the 500 answer of a
// raised failure, and the apps' boolean status reply.
std::string RaisedFailurePage(std::string_view text);
std::string FailedStatusReply(std::string_view text);

// "LOCK TABLES <each> WRITE".
std::string LockTablesForWriting(const std::vector<std::string>& tables);

class LocksHeldElsewhere {
public:
    // Bounds lock waits to 1 s on every session the service takes from now on
    // (the pool's idle sessions and the service-wide one are replaced), then
    // runs `statements` on a session of its own, which keeps what they lock.
    explicit LocksHeldElsewhere(const std::vector<std::string>& statements);
    // Unlocks the tables, rolls the transaction back and puts the bound in
    // force before back.
    ~LocksHeldElsewhere();
    LocksHeldElsewhere(const LocksHeldElsewhere&) = delete;
    LocksHeldElsewhere& operator=(const LocksHeldElsewhere&) = delete;

private:
    void Release();

    SessionLimits saved_;
    ConnectionPtr holder_;
};

}  // namespace zelto::test
