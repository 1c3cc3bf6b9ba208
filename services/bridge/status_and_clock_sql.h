// The statement of the bridge's clock route (status_and_clock.cpp).
#pragma once

#include <string>

namespace zelto::bridge {

// The database server's clock (column datetime).
std::string ServerClockSql();

}  // namespace zelto::bridge
