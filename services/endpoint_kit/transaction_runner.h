// The one shape of a write: begin a transaction on the request's connection,
// do the work, commit; on any failure roll back. A transaction the server
// picks as a deadlock's victim (error 1213; the server has rolled it back
// already) runs the whole work again, as a retry by the user would, so the
// work must start from what it reads inside the transaction. Failures before
// the transaction are not caught here.
#pragma once

#include <functional>
#include <string>

#include "data/session/connection.h"

namespace zelto {

// Runs of the work a deadlock allows for writes that a till or an app must
// not see fail for it: payments, settlements, closes, rows saved by key.
inline constexpr int kDeadlockAttempts = 5;

// The failure of the last run is raised after its rollback (for routes whose
// failure is the 500 answer, where a busy database reads kDatabaseBusy too).
void CommitInTransaction(Connection& connection, const std::function<void()>& work,
                         int deadlock_attempts = kDeadlockAttempts);

// Empty when the work committed; otherwise the failure's message after the
// rollback (never empty: a failure must never read as success). For a busy
// database (a deadlock on every run, a lock wait that timed out) that is
// kDatabaseBusy, as DatabaseError reads, and the server's own text is logged.
// A rollback that fails too, on a lost session, leaves the server to drop the
// transaction with the session.
std::string RunInTransaction(Connection& connection, const std::function<void()>& work, int deadlock_attempts = 1);

}  // namespace zelto
