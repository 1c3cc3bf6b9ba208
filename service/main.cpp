// ZeltoWebServerSvc: the service executable. With "--run-batch FILE" it runs
// one of its installation batch files; otherwise it takes all the open files
// the machine allows it and runs the program entry.
#include <string>
#include <vector>

#include "service/batch_files.h"
#include "service/open_file_limit.h"
#include "service/program_entry.h"
#include "util/allocator_settings.h"
#include "util/command_line.h"

int main(int argc, char** argv) {
    zelto::SetCommandLine(argc, argv);
    if (argc >= 2 && std::string(argv[1]) == zelto::kRunBatchSwitch)
        return zelto::RunBatchCommandLine(std::vector<std::string>(argv, argv + argc));
    zelto::RaiseOpenFileLimit();
    zelto::ApplyAllocatorSettings();
    return zelto::RunProgramEntry();
}
