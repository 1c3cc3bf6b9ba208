/*
 * Builds the statement that configures a session in one of three forms, and reports which forms
 * enable state tracking.
 */
#include "data/session/session_settings_sql.h"

#include <algorithm>

#include "data/session/session_mode.h"

namespace zelto {

std::string SessionSettingsSql(int form, unsigned lock_wait_seconds) {
    // A bound of 0 becomes 1 second.
    const std::string wait = std::to_string(std::max(lock_wait_seconds, 1u));
    std::string sql = "SET NAMES latin1, sql_mode = '" + std::string(kSessionSqlMode) +
                      "', lock_wait_timeout = " + wait + ", innodb_lock_wait_timeout = " + wait;
    // Form 0 names the isolation variable tx_isolation and form 1 names it transaction_isolation;
    // form 2 sets neither that nor tracking.
    if (form == 0) sql += ", session_track_state_change = 1, tx_isolation = 'READ-COMMITTED'";
    if (form == 1) sql += ", session_track_state_change = 1, transaction_isolation = 'READ-COMMITTED'";
    return sql;
}

bool SessionSettingsTrackState(int form) { return form < 2; }

std::string SessionIsolationSql() { return "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"; }

}  // namespace zelto
