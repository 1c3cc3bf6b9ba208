// A named lock's statements (named_lock.h): its name as the server makes it,
// taking it and giving it back. Values are quoted.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// An SQL expression: the lock's name for `kind` and `key`, per database, the
// key through the collation's weight (keys the database takes as equal share
// the lock), hashed so that any key fits the name's length.
std::string NamedLockNameSql(std::string_view kind, std::string_view key);
// Takes the lock named by `name_sql` (an SQL expression) without waiting:
// column "travado" (1 taken) and the name as the server made it, "nome".
std::string TakeNamedLockSql(std::string_view name_sql);
// Takes the lock, waiting up to `wait_seconds`: column "travado".
std::string WaitNamedLockSql(std::string_view name_sql, int wait_seconds);
// Gives the lock back.
std::string ReleaseNamedLockSql(std::string_view name_sql);

}  // namespace zelto
