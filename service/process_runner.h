// Running other programs: one that we wait for (with its output), and one
// started detached that we neither wait for nor check.
#pragma once

#include <string>
#include <vector>

namespace zelto {

struct ProcessResult {
    int exit_code = -1;  // -1 when the program could not be started or was killed
    std::string output;  // what it wrote to its standard output
};

// Runs `argv[0]` (looked up in PATH when it holds no "/") with the arguments
// and waits for it. Standard input and error go to /dev/null.
ProcessResult RunProcess(const std::vector<std::string>& argv);

// The full path of the running executable (symbolic links resolved).
std::string RunningExecutablePath();

}  // namespace zelto
