#include "tests/support/log_lines.h"

#include <ctime>
#include <fstream>

namespace zelto::test {

std::vector<std::string> TodaysLogLines(const std::string& program_folder) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof name, "%Y%m%d.log", &local);
    std::ifstream in(program_folder + "logWebService/" + name, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace zelto::test
