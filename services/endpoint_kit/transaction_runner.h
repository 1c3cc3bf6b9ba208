// The one shape of a write whose failure becomes the route's status reply:
// begin a transaction on the request's connection, do the work, commit; on
// any failure roll back and hand back the failure's text. Failures before
// the transaction are not caught here: they reach the REST base's 500 answer.
#pragma once

#include <functional>
#include <string>

#include "data/connection.h"

namespace zelto {

// Empty when the work committed; otherwise the exception's message, after
// the transaction was rolled back (a rollback that fails too, on a lost
// session, leaves the server to drop the transaction with the session).
// A transaction the server picks as a deadlock's victim (error 1213; the
// server has rolled it back already) runs the whole work again, up to
// `deadlock_attempts` runs in all, as a retry by the user would.
std::string RunInTransaction(Connection& connection, const std::function<void()>& work, int deadlock_attempts = 1);

}  // namespace zelto
