// ZeltoWebServerSvc: the service executable. With "--run-batch FILE" it runs
// one of its installation batch files; otherwise it runs the program entry.
#include <string>
#include <vector>

#include "service/batch_files.h"
#include "service/program_entry.h"

int main(int argc, char** argv) {
    std::vector<std::string> command_line(argv, argv + argc);
    if (argc >= 2 && std::string(argv[1]) == zelto::kRunBatchSwitch)
        return zelto::RunBatchCommandLine(command_line);
    return zelto::RunProgramEntry(command_line);
}
