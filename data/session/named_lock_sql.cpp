/*
 * Builds the SQL text of the named-lock statements. `kind` and `key` are quoted; the name argument
 * is already an SQL expression and goes in as it is.
 */
#include "data/session/named_lock_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto {

std::string NamedLockNameSql(std::string_view kind, std::string_view key) {
    // rtrim and weight_string give keys the collation takes as equal one name, and md5 keeps that
    // name the same length for any key.
    return "concat('zelto-', md5(concat(database(), '|', " + SqlQuoted(kind) + ", '|', hex(weight_string(rtrim(" +
           SqlQuoted(key) + "))))))";
}

std::string TakeNamedLockSql(std::string_view name_sql) {
    // A timeout of 0 answers at once, and the same row carries the name as the server built it.
    return "select get_lock(" + std::string(name_sql) + ", 0) travado, " + std::string(name_sql) + " nome";
}

std::string WaitNamedLockSql(std::string_view name_sql, int wait_seconds) {
    return "select get_lock(" + std::string(name_sql) + ", " + std::to_string(wait_seconds) + ") travado";
}

std::string ReleaseNamedLockSql(std::string_view name_sql) { return "do release_lock(" + std::string(name_sql) + ")"; }

}  // namespace zelto
