/*
 * Holds the one statement ServerDateTimeJson runs for the clock route.
 */
#include "services/bridge/status_and_clock_sql.h"

namespace zelto::bridge {

std::string ServerClockSql() { return "select now() datetime"; }

}  // namespace zelto::bridge
