// The error of the database layer: what the MySQL client or server reported.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zelto {

// The server's errors for a database another session keeps busy: a wait for
// a lock that ran out (its bound is the session's, ZELTO_DB_LOCK_WAIT_SECONDS;
// data/session/session_settings_sql.h) and a transaction picked as a
// deadlock's victim. Both mean "nothing was done, the same request may succeed
// in a moment".
inline constexpr unsigned kLockWaitTimeoutError = 1205;  // ER_LOCK_WAIT_TIMEOUT
inline constexpr unsigned kDeadlockError = 1213;         // ER_LOCK_DEADLOCK

// What the user reads for either, instead of the server's own text.
inline constexpr std::string_view kDatabaseBusy = "Banco de dados ocupado, tente novamente";

inline bool IsDatabaseBusy(unsigned code) { return code == kLockWaitTimeoutError || code == kDeadlockError; }

// A failure reported by the MySQL client or server (connect, statement, lost
// connection). Code() is the MySQL error number (0 when the layer itself
// failed). what() is the reported text, except for a busy database: then it
// is kDatabaseBusy, so a lock wait that runs out reads the same on every
// path of a route, whichever statement met it (a read before the route's
// transaction, one inside it, one outside any) and whatever shape the route
// gives its failures (the 500 answer, a status reply, "N|"). ServerText()
// keeps the reported text for the log.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(unsigned code, const std::string& message)
        : std::runtime_error(IsDatabaseBusy(code) ? std::string(kDatabaseBusy) : message),
          code_(code),
          server_text_(message) {}
    unsigned Code() const { return code_; }
    const char* ServerText() const noexcept { return server_text_.what(); }

private:
    unsigned code_;
    // Held as an exception's text is, so copying the error never throws.
    std::runtime_error server_text_;
};

}  // namespace zelto
