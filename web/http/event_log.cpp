/*
 * Write counts each line under the mutex and builds any left-out report there, but calls the sink
 * only after the lock is released. A window begins at the first line written after the previous
 * window ended. The closing calls report left-out counts without counting a line themselves. The
 * steady clock decides when a window has ended, while the wall clock supplies the times printed in
 * the report.
 */
#include "web/http/event_log.h"

#include <ctime>

namespace zelto::http {

namespace {

// "hh:mm:ss" of the local clock, as the log file's own times read.
std::string TimeOfDay(std::chrono::system_clock::time_point moment) {
    // localtime_r rather than localtime, because this runs inside TakeLeftOut under the lock on
    // whichever thread writes.
    std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Sixteen bytes hold the eight characters of "hh:mm:ss" and the terminating NUL.
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

}  // namespace

EventLog::Moment EventLog::Moment::Now() {
    return {std::chrono::steady_clock::now(), std::chrono::system_clock::now()};
}

std::string EventLog::LeftOutLine(size_t count, std::chrono::system_clock::time_point from,
                                  std::chrono::system_clock::time_point to) {
    // With count 12 this reads "12 more lines ... (at most 10 lines every 10 s)"; with count 1 it
    // reads "1 more line".
    return "HTTP server: " + std::to_string(count) + (count == 1 ? " more line" : " more lines") +
           " of its own log left out between " + TimeOfDay(from) + " and " + TimeOfDay(to) + " (at most " +
           std::to_string(kLinesPerWindow) + " lines every " + std::to_string(kWindow.count()) + " s)";
}

bool EventLog::WindowEnded(Moment now) const {
    // Checking window_begun_ keeps the zero start time of a fresh log from counting as a window
    // that ended long ago.
    return window_begun_ && now.steady - window_start_.steady >= kWindow;
}

std::string EventLog::TakeLeftOut(std::chrono::system_clock::time_point until) {
    if (left_out_ == 0) return {};
    std::string line = LeftOutLine(left_out_, window_start_.wall, until);
    left_out_ = 0;
    return line;
}

void EventLog::Write(std::string_view line, Moment now) {
    if (!sink_) return;
    std::string told;
    bool written = false;
    {
        std::lock_guard lock(mutex_);
        if (!window_begun_ || WindowEnded(now)) {
            // The report ends at the old window's nominal end rather than now, because every line
            // it counts fell inside that window; on the first line left_out_ is 0, so nothing is
            // told.
            told = TakeLeftOut(window_start_.wall + kWindow);
            window_begun_ = true;
            window_start_ = now;
            written_ = 0;
        }
        // For example, the eleventh line of a window finds written_ at 10 and only raises
        // left_out_.
        written = written_ < kLinesPerWindow;
        if (written) {
            ++written_;
        } else {
            ++left_out_;
        }
    }
    // The ended window's count first: it tells of lines that came before.
    if (!told.empty()) sink_(told);
    if (written) sink_(line);
}

void EventLog::CloseEndedWindow(Moment now) {
    if (!sink_) return;
    std::string told;
    {
        std::lock_guard lock(mutex_);
        // The window stays as it is: the next line starts a new one.
        if (WindowEnded(now)) told = TakeLeftOut(window_start_.wall + kWindow);
    }
    if (!told.empty()) sink_(told);
}

void EventLog::CloseWindow(Moment now) {
    if (!sink_) return;
    std::string told;
    {
        std::lock_guard lock(mutex_);
        // At stop an unfinished window is reported up to the present moment.
        told = TakeLeftOut(WindowEnded(now) ? window_start_.wall + kWindow : now.wall);
    }
    if (!told.empty()) sink_(told);
}

}  // namespace zelto::http
