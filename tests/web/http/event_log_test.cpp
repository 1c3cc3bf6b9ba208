// The server's own log, rate-limited per window: what a window left out is
// told on a line of its own, with the window's times, once the window has
// ended (by the next line or by the housekeeping), never tacked onto a line of
// another kind. The windows are driven by the moments handed in, not by waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "web/http/event_log.h"

namespace zelto::http {
namespace {

using namespace std::chrono_literals;
using Moment = EventLog::Moment;

// Every line the sink got, in order; any thread may add.
class Sink {
public:
    EventLog::Sink Take() {
        return [this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        };
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> TakeLines() {
        std::lock_guard lock(mutex_);
        return std::move(lines_);
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A wall clock at 22:40:01 local time today, and the steady clock beside it.
Moment Start() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 22;
    local.tm_min = 40;
    local.tm_sec = 1;
    return {std::chrono::steady_clock::now(), std::chrono::system_clock::from_time_t(std::mktime(&local))};
}

Moment After(Moment start, std::chrono::milliseconds elapsed) {
    return {start.steady + elapsed, start.wall + elapsed};
}

std::vector<std::string> Numbered(std::string_view kind, size_t from, size_t count) {
    std::vector<std::string> lines;
    for (size_t i = from; i < from + count; ++i) lines.push_back(std::string(kind) + " " + std::to_string(i));
    return lines;
}

TEST(EventLog, TheLeftOutLineSaysHowManyAndWhenInTheLogsVoice) {
    const Moment t0 = Start();
    EXPECT_EQ(EventLog::LeftOutLine(12, t0.wall, After(t0, 10s).wall),
              "HTTP server: 12 more lines of its own log left out between 22:40:01 and 22:40:11"
              " (at most 10 lines every 10 s)");
    EXPECT_EQ(EventLog::LeftOutLine(1, t0.wall, After(t0, 3500ms).wall),
              "HTTP server: 1 more line of its own log left out between 22:40:01 and 22:40:04"
              " (at most 10 lines every 10 s)");
}

// 25 lines within one window: 10 go out, 15 are told of once the window has
// ended, on a line of their own; a line of another kind minutes later goes
// out as it is.
TEST(EventLog, WhatAWindowLeftOutIsToldOnItsOwnLineWhenTheWindowEnds) {
    const Moment t0 = Start();
    const std::string other = "HTTP I/O thread: something else";
    const std::string told = EventLog::LeftOutLine(15, t0.wall, After(t0, 10s).wall);
    // Within the window the line of another kind is left out too.
    const std::string told_with_other = EventLog::LeftOutLine(16, t0.wall, After(t0, 10s).wall);
    using Lines = std::vector<std::string>;
    struct Case {
        const char* name;
        // When something comes after the burst, and whether it is the
        // housekeeping (else a line of another kind).
        std::chrono::milliseconds then;
        bool housekeeping;
        Lines then_written;
        // Then an hour later the housekeeping runs and another line comes.
        Lines later_written;
    };
    const Case cases[] = {
        {"the housekeeping within the window", 9999ms, true, {}, {told, other}},
        {"the housekeeping as the window ends", 10s, true, {told}, {other}},
        {"the housekeeping minutes later", 3min, true, {told}, {other}},
        {"another line within the window", 9999ms, false, {}, {told_with_other, other}},
        {"another line as the window ends", 10s, false, {told, other}, {other}},
        {"another line minutes later", 3min, false, {told, other}, {other}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sink sink;
        EventLog log(sink.Take());
        const Lines burst = Numbered("HTTP client disconnected", 0, 25);
        for (size_t i = 0; i < burst.size(); ++i) log.Write(burst[i], After(t0, i * 100ms));
        EXPECT_EQ(sink.TakeLines(), Numbered("HTTP client disconnected", 0, 10));
        if (c.housekeeping) {
            log.CloseEndedWindow(After(t0, c.then));
        } else {
            log.Write(other, After(t0, c.then));
        }
        EXPECT_EQ(sink.TakeLines(), c.then_written);
        // Told once, and nothing tacked onto a line.
        log.CloseEndedWindow(After(t0, c.then + 1h));
        log.Write(other, After(t0, c.then + 1h));
        EXPECT_EQ(sink.TakeLines(), c.later_written);
    }
}

TEST(EventLog, AWindowThatLeftNothingOutTellsNothing) {
    const Moment t0 = Start();
    Sink sink;
    EventLog log(sink.Take());
    log.CloseEndedWindow(t0);
    log.CloseWindow(t0);
    const std::vector<std::string> lines = Numbered("line", 0, EventLog::kLinesPerWindow);
    for (const std::string& line : lines) log.Write(line, t0);
    log.CloseEndedWindow(After(t0, 1min));
    log.CloseWindow(After(t0, 1min));
    log.Write("next", After(t0, 2min));
    std::vector<std::string> expected = lines;
    expected.push_back("next");
    EXPECT_EQ(sink.Lines(), expected);
}

// Each window counts on its own: a new one starts at the first line after the
// last ended, with ten lines of its own.
TEST(EventLog, EachWindowHasItsOwnTenLinesAndItsOwnCount) {
    const Moment t0 = Start();
    Sink sink;
    EventLog log(sink.Take());
    for (int i = 0; i < 13; ++i) log.Write("first " + std::to_string(i), After(t0, 1s));
    const Moment t1 = After(t0, 11s);  // the first window began at 1 s
    for (int i = 0; i < 11; ++i) log.Write("second " + std::to_string(i), t1);
    log.CloseEndedWindow(After(t1, 10s));
    std::vector<std::string> expected = Numbered("first", 0, 10);
    expected.push_back(EventLog::LeftOutLine(3, After(t0, 1s).wall, After(t0, 11s).wall));
    for (const std::string& line : Numbered("second", 0, 10)) expected.push_back(line);
    expected.push_back(EventLog::LeftOutLine(1, t1.wall, After(t1, 10s).wall));
    EXPECT_EQ(sink.Lines(), expected);
}

// At stop the count of a window still open is told up to the stop.
TEST(EventLog, StoppingTellsWhatTheOpenWindowLeftOutSoFar) {
    const Moment t0 = Start();
    Sink sink;
    EventLog log(sink.Take());
    for (int i = 0; i < 14; ++i) log.Write("line", t0);
    log.CloseWindow(After(t0, 4s));
    std::vector<std::string> lines = sink.Lines();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines.back(), EventLog::LeftOutLine(4, t0.wall, After(t0, 4s).wall));
}

// Many threads write while the housekeeping closes windows: every line is
// written or counted in exactly one told line, whatever the interleaving.
TEST(EventLog, UnderManyWritersEveryLineIsWrittenOrCountedOnce) {
    constexpr int kWriters = 8;
    constexpr int kLinesEach = 2000;
    const Moment t0 = Start();
    Sink sink;
    EventLog log(sink.Take());
    std::atomic<int> written{0};
    std::atomic<bool> done{false};
    // Each line moves the clock a millisecond on: about 16 s of lines.
    auto moment = [&] { return After(t0, std::chrono::milliseconds(written.fetch_add(1))); };
    std::thread housekeeping([&] {
        while (!done) {
            log.CloseEndedWindow(After(t0, std::chrono::milliseconds(written.load())));
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&] {
            for (int i = 0; i < kLinesEach; ++i) log.Write("HTTP client disconnected", moment());
        });
    for (std::thread& writer : writers) writer.join();
    done = true;
    housekeeping.join();
    log.CloseWindow(After(t0, 1h));

    constexpr std::string_view kTold = "HTTP server: ";
    size_t lines = 0, counted = 0;
    for (const std::string& line : sink.Lines()) {
        if (line.starts_with(kTold)) {
            size_t count = std::stoul(line.substr(kTold.size()));
            EXPECT_NE(line.find(" of its own log left out between "), std::string::npos) << line;
            counted += count;
        } else {
            EXPECT_EQ(line, "HTTP client disconnected");
            ++lines;
        }
    }
    EXPECT_EQ(lines + counted, size_t{kWriters} * kLinesEach);
    EXPECT_GE(lines, EventLog::kLinesPerWindow);
    EXPECT_GT(counted, 0u);
}

}  // namespace
}  // namespace zelto::http
