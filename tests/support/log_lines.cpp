#include "tests/support/log_lines.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zelto::test {

std::vector<std::string> LoggedLines(const std::string& program_folder) {
    // The files are named by their day, so their names sort as their days do.
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(program_folder + "logWebService", ec))
        if (entry.path().extension() == ".log") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> lines;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace zelto::test
