#include "tests/services/support/locks_held_elsewhere.h"

#include <chrono>

#include "data/json/json_status.h"
#include "data/session/shared_connection.h"

namespace zelto::test {

namespace {

// New sessions take the limits in force: the idle pooled ones go, and the
// service-wide connection connects again.
void RenewSessions() {
    const bool shared = SharedConnectionExists();
    if (shared) DisconnectSharedConnection();
    ClearConnectionPool();
    if (shared) GetSharedConnection();
}

}  // namespace

std::string RaisedFailurePage(std::string_view text) {
    return "<html><body><h1>500 Internal Server Error</h1><p>Exception: " + std::string(text) + "</p></body></html>";
}

std::string FailedStatusReply(std::string_view text) { return JsonResultMessage2(false, text); }

std::string LockTablesForWriting(const std::vector<std::string>& tables) {
    std::string sql = "LOCK TABLES ";
    for (size_t i = 0; i < tables.size(); ++i) sql += (i ? ", " : "") + tables[i] + " WRITE";
    return sql;
}

LocksHeldElsewhere::LocksHeldElsewhere(const std::vector<std::string>& statements) : saved_(CurrentSessionLimits()) {
    SessionLimits bounded = saved_;
    bounded.lock_wait = std::chrono::seconds(1);
    SetSessionLimits(bounded);
    RenewSessions();
    try {
        holder_ = NewDatabaseConnection();
        for (const std::string& sql : statements) holder_->Execute(sql);
    } catch (...) {
        Release();
        throw;
    }
}

LocksHeldElsewhere::~LocksHeldElsewhere() { Release(); }

void LocksHeldElsewhere::Release() {
    if (holder_) {
        try {
            holder_->Execute("UNLOCK TABLES");
            holder_->Execute("ROLLBACK");
        } catch (...) {
            // The session goes back to the pool reset, which lets go of both too.
        }
        holder_.reset();
    }
    SetSessionLimits(saved_);
    RenewSessions();
}

}  // namespace zelto::test
