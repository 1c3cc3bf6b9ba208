// Starting another program that lives on its own: the service neither waits
// for it nor keeps it as a child, so a long run of the program never holds a
// request, and its end never leaves a zombie behind in the service.
#pragma once

#include <string>
#include <vector>

namespace zelto {

// Starts the program at `path` (a path, not looked up in PATH) with `args`
// after its name, in `working_folder` (the service's own when empty), in a
// session of its own, with standard input, output and error on /dev/null,
// no signal blocked and none of the service's descriptors. Returns once the
// program has been started, not when it ends; false when it could not be
// started (missing, not executable, the working folder missing, out of
// processes).
bool StartDetached(const std::string& path, const std::vector<std::string>& args,
                   const std::string& working_folder = "");

}  // namespace zelto
