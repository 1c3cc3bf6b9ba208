#include "tests/support/log_lines.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace zelto::test {

namespace {

void AppendLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
}

}  // namespace

std::vector<std::string> TodaysLogLines(const std::string& program_folder) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof name, "%Y%m%d.log", &local);
    std::vector<std::string> lines;
    AppendLines(program_folder + "logWebService/" + name, lines);
    return lines;
}

std::vector<std::string> AllLogLines(const std::string& program_folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(program_folder + "logWebService", ec))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> lines;
    for (const std::string& name : names) AppendLines(name, lines);
    return lines;
}

}  // namespace zelto::test
