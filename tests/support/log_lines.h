// The lines of the log files of a program folder, without their CR LF.
#pragma once

#include <string>
#include <vector>

namespace zelto::test {

std::vector<std::string> TodaysLogLines(const std::string& program_folder);
// The lines of every day's file, oldest first: what a test wrote just before
// midnight is still found after it.
std::vector<std::string> AllLogLines(const std::string& program_folder);

}  // namespace zelto::test
