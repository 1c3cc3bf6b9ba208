// Whether another session could take a named lock now. (Header only:
// binaries that include it link the data layer.)
#pragma once

#include <stdexcept>
#include <string_view>

#include "data/session/connection.h"
#include "data/session/named_lock.h"

namespace zelto::test {

// Whether a new session takes the lock of (kind, key) at once.
inline bool FreeElsewhere(std::string_view kind, std::string_view key) {
    auto other = NewDatabaseConnection();
    try {
        NamedLock probe(*other, kind, key, 0, "busy");
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace zelto::test
