// A raw TCP client for the server tests: sends bytes as given and reads answers
// byte for byte.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zelto::http::test {

class RawClient {
public:
    // Connects to host:port (IPv4 or IPv6 literal); `source` binds the local
    // address first (for example "127.0.0.2"); `receive_buffer` (bytes, when
    // not 0) shrinks the socket's receive buffer, as a client that reads
    // slowly on a thin link has.
    RawClient(const std::string& host, uint16_t port, const std::string& source = "", int receive_buffer = 0);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    void Send(std::string_view bytes);
    // Reads one answer: head, then a body of its Content-Length (none for 304
    // and answers to HEAD when `head_only`). Empty when the connection ended first.
    std::string ReadAnswer(bool head_only = false, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads until the server closes (or the time-out); everything received.
    std::string ReadAll(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when the server closed the connection (end of stream within the time-out).
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void ShutdownWrite();
    // Reads at most `max` bytes (discarded) once some arrive: how many, 0 when
    // the server closed, -1 when nothing came within the time-out.
    long ReadSome(size_t max, std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    bool Fill(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    std::string pending_;
};

// The server's log lines, kept for a test to look through; any thread may add.
class LogLines {
public:
    void Add(std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    // How many lines contain `text`.
    size_t Count(std::string_view text) const {
        std::lock_guard lock(mutex_);
        size_t count = 0;
        for (const std::string& line : lines_) count += line.find(text) != std::string::npos;
        return count;
    }
    bool Contains(std::string_view text) const { return Count(text) > 0; }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Whether `done` answers true within `deadline`, asked every 5 ms.
template <typename Predicate>
bool Eventually(Predicate done, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// One request on a fresh connection; the whole answer.
std::string Exchange(uint16_t port, std::string_view request);

// "GET `path`" with a Host header and the header lines `extra` ("Name: value\r\n" each).
std::string Get(std::string_view path, std::string_view extra = "");
// The status of an answer ("HTTP/1.1 200 ..." gives 200); 0 when it is none.
int StatusOf(std::string_view answer);
// What follows the answer's head (empty without a whole head).
std::string BodyOf(std::string_view answer);

// A file of `bytes` in the temporary folder, named for the test and this
// process; removed when it goes.
class TempFile {
public:
    TempFile(std::string_view stem, std::string_view bytes);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace zelto::http::test
