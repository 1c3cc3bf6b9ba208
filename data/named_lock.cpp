#include "data/named_lock.h"

#include <stdexcept>

#include "data/dataset.h"
#include "data/query.h"
#include "data/sql_literals.h"

namespace zelto {

NamedLock::NamedLock(Connection& connection, std::string_view kind, std::string_view key, int wait_seconds,
                     std::string_view busy_message)
    : connection_(connection) {
    // Named per database, so that stores sharing one server do not wait on
    // each other; the key enters through the collation's weight, so keys the
    // database takes as equal (case, trailing blanks) share the lock; hashed, so any key fits the
    // name's length.
    name_sql_ = "concat('zelto-', md5(concat(database(), '|', " + SqlQuoted(kind) + ", '|', hex(weight_string(rtrim(" +
                SqlQuoted(key) + "))))))";
    DataSet result;
    OpenQuery(result, "select get_lock(" + name_sql_ + ", " + std::to_string(wait_seconds) + ") travado", &connection_);
    result.First();
    if (result.IsEmpty() || result.FieldByName("travado").AsInt() != 1) throw std::runtime_error(std::string(busy_message));
    held_ = true;
    ++connection_.named_locks_;
}

NamedLock::~NamedLock() { Release(); }

void NamedLock::Release() noexcept {
    if (!held_) return;
    held_ = false;
    --connection_.named_locks_;
    try {
        ExecuteSQL("do release_lock(" + name_sql_ + ")", &connection_);
    } catch (...) {
        // A session that failed gives its locks back when the server drops it.
    }
}

}  // namespace zelto
