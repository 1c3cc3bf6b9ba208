// ZeltoWebServerSvc: the service executable. With "--run-batch FILE" it runs
// one of its installation batch files; otherwise it takes all the open files
// the machine allows it and runs the program entry.
#include <malloc.h>

#include <string>
#include <vector>

#include "service/batch_files.h"
#include "service/open_file_limit.h"
#include "service/program_entry.h"
#include "util/command_line.h"

int main(int argc, char** argv) {
    zelto::SetCommandLine(argc, argv);
    if (argc >= 2 && std::string(argv[1]) == zelto::kRunBatchSwitch)
        return zelto::RunBatchCommandLine(std::vector<std::string>(argv, argv + argc));
    zelto::RaiseOpenFileLimit();
    // Buffers of a megabyte or more (request bodies, large replies) get
    // memory of their own that goes back to the system when freed, so the
    // server's cap on bodies in memory bounds what the process holds.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    return zelto::RunProgramEntry();
}
