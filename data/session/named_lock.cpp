#include "data/session/named_lock.h"

#include <stdexcept>

#include "data/dataset/dataset.h"
#include "data/dataset/sql_literals.h"
#include "data/session/lock_waiters.h"
#include "data/session/named_lock_sql.h"
#include "data/session/query.h"

namespace zelto {

namespace {

// get_lock's answer: 1 taken, 0 timed out, null on an error (the session
// killed meanwhile, for one).
bool Taken(DataSet& result) {
    result.First();
    return !result.IsEmpty() && result.FieldByName("travado").AsInt() == 1;
}

}  // namespace

NamedLock::NamedLock(Connection& connection, std::string_view kind, std::string_view key, int wait_seconds,
                     std::string_view busy_message)
    : connection_(connection) {
    // Named per database, so that stores sharing one server do not wait on
    // each other; the key enters through the collation's weight, so keys the
    // database takes as equal (case, trailing blanks) share the lock; hashed, so any key fits the
    // name's length.
    const std::string name_sql = NamedLockNameSql(kind, key);
    // A free lock is taken without waiting, and the answer names the lock as
    // the database does, for the count of its waiters and for the statements
    // that follow.
    DataSet result;
    OpenQuery(result, TakeNamedLockSql(name_sql), &connection_);
    bool taken = Taken(result);
    const std::string name = result.IsEmpty() ? std::string() : result.FieldByName("nome").AsString();
    name_sql_ = name.empty() ? name_sql : SqlQuoted(name);
    if (!taken && wait_seconds > 0) {
        // Waiting holds this request's worker and session: past the bound on
        // waiters the request is refused now, as if its wait had run out.
        auto place = EnterLockWait(name);
        if (!place) throw std::runtime_error(std::string(busy_message));
        OpenQuery(result, WaitNamedLockSql(name_sql_, wait_seconds), &connection_);
        taken = Taken(result);
    }
    if (!taken) throw std::runtime_error(std::string(busy_message));
    held_ = true;
    ++connection_.named_locks_;
}

NamedLock::~NamedLock() { Release(); }

void NamedLock::Release() noexcept {
    if (!held_) return;
    held_ = false;
    --connection_.named_locks_;
    try {
        ExecuteSQL(ReleaseNamedLockSql(name_sql_), &connection_);
    } catch (...) {
        // A session that failed gives its locks back when the server drops it.
    }
}

}  // namespace zelto
