// The server's own log lines (a connection closed past its deadline, a
// failure on the reactor path, handlers abandoned at stop), rate-limited: a
// crowd of misbehaving clients must not turn into a crowd of log lines.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace zelto::http {

class EventLog {
public:
    using Sink = std::function<void(std::string_view line)>;

    // At most this many lines per window; the first line written after some
    // were left out says how many.
    static constexpr size_t kLinesPerWindow = 10;
    static constexpr std::chrono::seconds kWindow{10};

    // `sink` must not throw (any thread).
    explicit EventLog(Sink sink) : sink_(std::move(sink)) {}

    void Write(std::string_view line);

private:
    using Clock = std::chrono::steady_clock;

    Sink sink_;
    std::mutex mutex_;
    Clock::time_point window_start_{};
    size_t written_ = 0;
    size_t left_out_ = 0;
};

}  // namespace zelto::http
