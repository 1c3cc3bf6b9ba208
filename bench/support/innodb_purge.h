// Waiting for InnoDB to purge what a benchmark deleted between two runs. The
// purge runs in the server's background threads after the delete commits; a
// run timed while it goes on pays for the benchmark's own clean-up (on the
// occurrence post, about half a second for 150,000 deleted lines), which a
// store's server, where no such delete comes just before a post, never does.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace zelto::bench {

inline constexpr const char* kHistoryLengthSql =
    "select variable_value from information_schema.global_status"
    " where variable_name = 'INNODB_HISTORY_LIST_LENGTH'";

// `scalar(sql)` answers the first column of the first row. Waits until the
// server's undo history is empty, at most `limit`; answers the seconds waited.
template <class Scalar>
double WaitForPurge(Scalar&& scalar, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < limit) {
        if (std::strtol(std::string(scalar(kHistoryLengthSql)).c_str(), nullptr, 10) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace zelto::bench
