// Version texts "major.minor.release.build".
//
// The build stamps the version of the project into every executable that
// links this library: a marker text ("ZELTO_FILEVERSION=" followed by the
// version and a zero byte) in a section of its own. FileVersion finds that
// marker in any file, so it reads the version of the service and of its
// sibling programs alike.
#pragma once

#include <string>

namespace zelto {

// The version stamped into the file at `path`, as four numbers joined by "."
// (missing trailing numbers read as 0). Empty when the file is missing,
// unreadable or carries no stamp.
std::string FileVersion(const std::string& path);

// The version of the running executable.
std::string ProgramVersion();

// The version this library was built with (what the stamp holds).
std::string BuildVersion();

}  // namespace zelto
