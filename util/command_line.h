// Command-line switches ("-reisnstall", "-logsql").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelto {

// Records the process's command line; main calls it first thing. Until it is
// called the items come from /proc/self/cmdline.
void SetCommandLine(int argc, const char* const* argv);

// The recorded command-line items, item 0 being the executable's path.
std::vector<std::string> CommandLineItems();

// True when one of the items 0 to 10 equals `name` exactly (case included).
bool HasCommandLineSwitch(std::string_view name);

}  // namespace zelto
