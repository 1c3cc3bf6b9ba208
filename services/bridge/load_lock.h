// The load lock's text as the replies and the start page show it. The lock
// operations themselves are declared with the other route operations
// (operations.h).
#pragma once

#include <optional>
#include <string>

namespace zelto::bridge {

// The lock file's text, its CR LF included ("dd/mm/yyyy hh:nn:ss\r\n" when
// this service wrote it); none when there is no lock.
std::optional<std::string> ReadLoadLockText();

}  // namespace zelto::bridge
