// The one shape of a write: begin a transaction on the request's connection,
// do the work, commit; on any failure roll back. A transaction the server
// picks as a deadlock's victim (error 1213; the server has rolled it back
// already) runs the whole work again, as a retry by the user would, so the
// work must start from what it reads inside the transaction. Failures before
// the transaction are not caught here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/session/connection.h"

namespace zelto {

// Runs of the work a deadlock allows for writes that a till or an app must
// not see fail for it: payments, settlements, closes, rows saved by key.
inline constexpr int kDeadlockAttempts = 5;

// What the user reads when the database stayed busy (a deadlock on every
// run, a lock wait that timed out) instead of the server's own text.
inline constexpr std::string_view kDatabaseBusy = "Banco de dados ocupado, tente novamente";

// The failure of the last run is raised after its rollback (for routes whose
// failure is the 500 answer).
void CommitInTransaction(Connection& connection, const std::function<void()>& work,
                         int deadlock_attempts = kDeadlockAttempts);

// Empty when the work committed; otherwise the failure's message after the
// rollback (never empty: a failure must never read as success), or
// kDatabaseBusy for a busy database, whose own text is logged. A rollback
// that fails too, on a lost session, leaves the server to drop the
// transaction with the session.
std::string RunInTransaction(Connection& connection, const std::function<void()>& work, int deadlock_attempts = 1);

}  // namespace zelto
