// The SQL mode every database session of the service runs with, set whole on
// each connection rather than added to the server's: a store's stock server
// may run MariaDB's default (STRICT_TRANS_TABLES since 10.2.4) or MySQL 8's
// (which adds ONLY_FULL_GROUP_BY), and the ERP's SQL and its other programs
// expect neither. So the service behaves the same on any server:
//  - NO_BACKSLASH_ESCAPES: a backslash in a quoted literal is a plain
//    character, so doubling single quotes is a complete quoting;
//  - no STRICT_*: a free text longer than its column is cut, as the store's
//    other programs rely on (numbers, dates and keys are checked before they
//    reach a statement, so nothing else is cut or clamped);
//  - no ONLY_FULL_GROUP_BY and no ANSI_QUOTES: the ERP's GROUP BY and
//    double-quoted strings;
//  - NO_ENGINE_SUBSTITUTION: a table never silently lands in another engine.
#pragma once

#include <string_view>

namespace zelto {

inline constexpr std::string_view kSessionSqlMode = "NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION";

}  // namespace zelto
