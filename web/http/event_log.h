// The server's own log lines (a connection closed past its deadline, a
// failure on the reactor path, handlers abandoned at stop), rate-limited: a
// crowd of misbehaving clients must not turn into a crowd of log lines.
//
// At most kLinesPerWindow lines in each window of kWindow, which starts at the
// first line after the last window ended. What a window left out is told on a
// line of its own, with the window's times, once the window has ended: by the
// next line written after it, or by the server's housekeeping when none comes
// (CloseEndedWindow), so the count never waits for minutes, nor lands on a
// line it has nothing to do with.
//
// Lines go to the sink on the thread that writes them (an I/O thread too); the
// log's lock is held only to count, never while the sink runs, so no thread
// waits for another's line to be written.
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

    // A moment on both clocks: the steady one measures the windows (the wall
    // clock may be set back or forth meanwhile), the wall one names them.
    struct Moment {
        std::chrono::steady_clock::time_point steady;
        std::chrono::system_clock::time_point wall;
        static Moment Now();
    };

    static constexpr size_t kLinesPerWindow = 10;
    static constexpr std::chrono::seconds kWindow{10};

    // `sink` must not throw (any thread).
    explicit EventLog(Sink sink) : sink_(std::move(sink)) {}

    void Write(std::string_view line) { Write(line, Moment::Now()); }
    void Write(std::string_view line, Moment now);
    // For the housekeeping: when the window has ended with lines left out,
    // says so now rather than at the next line.
    void CloseEndedWindow() { CloseEndedWindow(Moment::Now()); }
    void CloseEndedWindow(Moment now);
    // At stop: says what the window left out so far, ended or not.
    void CloseWindow() { CloseWindow(Moment::Now()); }
    void CloseWindow(Moment now);

    // The line that tells `count` lines left out between `from` and `to`
    // (local times of day).
    static std::string LeftOutLine(size_t count, std::chrono::system_clock::time_point from,
                                   std::chrono::system_clock::time_point to);

private:
    // Under the lock: whether the window began and has ended by `now`.
    bool WindowEnded(Moment now) const;
    // Under the lock: the line telling what the window left out up to `until`
    // (empty when nothing was), which is then told.
    std::string TakeLeftOut(std::chrono::system_clock::time_point until);

    Sink sink_;
    std::mutex mutex_;
    bool window_begun_ = false;
    Moment window_start_{};
    size_t written_ = 0;   // lines of the window written
    size_t left_out_ = 0;  // lines of the window left out and not yet told
};

}  // namespace zelto::http
