// The lines the service logged in a program folder, without their CR LF.
#pragma once

#include <string>
#include <vector>

namespace zelto::test {

// The lines of every day's log file (logWebService/yyyymmdd.log) of the
// folder, the oldest day first: a line written just before a midnight is in
// the previous day's file when the test reads it just after.
std::vector<std::string> LoggedLines(const std::string& program_folder);

}  // namespace zelto::test
