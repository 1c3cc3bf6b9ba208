// An archive's entries as the tests check them, read with libzip itself
// rather than with the code under test.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zelto::test {

// Entry names and contents in the archive's own order; throws when the
// archive cannot be opened.
std::vector<std::pair<std::string, std::string>> ZipEntries(const std::string& path);

}  // namespace zelto::test
