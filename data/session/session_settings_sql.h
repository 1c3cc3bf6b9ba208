// The statement every database session of the service starts with (and runs
// again after each reset): character set, the whole SQL mode
// (data/session/session_mode.h), read committed, state tracking, and the bound on a
// wait for a lock another session holds.
//
// The lock bound covers both kinds of wait: a table's metadata lock
// (lock_wait_timeout: LOCK TABLES, ALTER or RENAME by another program) and a
// row lock (innodb_lock_wait_timeout). A wait that runs out fails its
// statement with error 1205, which ends as the route's failure, so a table
// held by another program never holds a request (its worker and its session)
// for longer than the bound. A statement that is working is never cut.
#pragma once

#include <string>

namespace zelto {

// The forms of the statement, most specific first: older servers lack the
// state tracker or name the isolation variable differently. The pool tries
// the next form only when the server answers that it knows no such variable.
inline constexpr int kSessionSettingsForms = 3;

// Form 0 to kSessionSettingsForms - 1, with lock waits bounded to
// `lock_wait_seconds` (at least 1).
std::string SessionSettingsSql(int form, unsigned lock_wait_seconds);
// Whether the form has the server track session-state changes.
bool SessionSettingsTrackState(int form);
// The isolation level for a session whose form does not set it.
std::string SessionIsolationSql();

}  // namespace zelto
