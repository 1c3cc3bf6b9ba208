// The lines of today's log file of a program folder, without their CR LF.
#pragma once

#include <string>
#include <vector>

namespace zelto::test {

std::vector<std::string> TodaysLogLines(const std::string& program_folder);

}  // namespace zelto::test
