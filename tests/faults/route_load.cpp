/*
 * Drives HTTP load against the service and judges each answer. HttpCall makes one request on a
 * fresh nonblocking loopback connection and reads until ParseAnswer finds a whole answer, the peer
 * closes, or the single deadline passes. Load's client threads each cycle through the routes,
 * classify every answer and add it to a per-route tally under one mutex; MarkBack splits calls
 * into before and after the database's return, and Stop joins the clients and returns the tallies.
 * Sampler keeps the largest thread and session counts seen.
 */
#include "tests/faults/route_load.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zelto::test {

namespace {

// Clamped to 0 because a negative timeout makes poll wait forever; a deadline that has passed then
// gives one immediate check.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the socket until the deadline; false when it passed.
bool Await(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

// The body of a chunked answer; false when it is cut short.
bool Dechunk(const std::string& raw, std::string& body) {
    // Each chunk is a hex size line, its data and CRLF; a zero size ends the body, and any trailer
    // is not checked. For "5 CRLF hello CRLF 0 CRLF CRLF" the first chunk needs 3+5+2=10 bytes,
    // appends "hello", and the line "0" then returns true.
    size_t at = 0;
    for (;;) {
        const size_t line_end = raw.find("\r\n", at);
        if (line_end == std::string::npos) return false;
        const size_t size = std::strtoul(raw.substr(at, line_end - at).c_str(), nullptr, 16);
        at = line_end + 2;
        if (size == 0) return true;
        if (raw.size() < at + size + 2) return false;
        body.append(raw, at, size);
        at += size + 2;
    }
}

// A whole answer read from `raw`; false while it is incomplete.
bool ParseAnswer(const std::string& raw, bool closed, Answer& answer) {
    const size_t head_end = raw.find("\r\n\r\n");
    // Only an HTTP/1.1 status line is accepted; headers are lowercased and searched with a leading
    // CRLF, so a name matches only at the start of a line.
    if (head_end == std::string::npos || raw.compare(0, 9, "HTTP/1.1 ") != 0) return false;
    const std::string head = Lower(raw.substr(0, head_end));
    const std::string rest = raw.substr(head_end + 4);
    answer.status = std::atoi(raw.c_str() + 9);
    if (head.find("\r\ntransfer-encoding: chunked") != std::string::npos) {
        answer.body.clear();
        if (Dechunk(rest, answer.body)) return true;
    } else if (const size_t at = head.find("\r\ncontent-length:"); at != std::string::npos) {
        // 17 is the length of CRLF plus "content-length:"; strtoul skips the space after it.
        const size_t length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
        if (rest.size() >= length) {
            answer.body = rest.substr(0, length);
            return true;
        }
    } else if (closed) {
        answer.body = rest;
        return true;
    }
    // An incomplete answer leaves status 0, which Classify counts as wrong.
    answer.status = 0;
    return false;
}

}  // namespace

Answer HttpCall(int port, const std::string& request, Clock::time_point deadline) {
    Answer answer;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        answer.failure = "socket: " + std::string(std::strerror(errno));
        return answer;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A nonblocking connect returns EINPROGRESS; its outcome shows at the first POLLOUT, and a
    // connect that failed then surfaces as the send's error.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        answer.failure = "connect: " + std::string(std::strerror(errno));
        ::close(fd);
        return answer;
    }
    size_t sent = 0;
    while (sent < request.size()) {
        if (!Await(fd, POLLOUT, deadline)) {
            answer.failure = "no room to send before the deadline";
            ::close(fd);
            return answer;
        }
        // MSG_NOSIGNAL turns a peer that closed into EPIPE instead of a SIGPIPE that would kill
        // the test program.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            answer.failure = "send: " + std::string(std::strerror(errno));
            ::close(fd);
            return answer;
        }
        if (n > 0) sent += static_cast<size_t>(n);
    }
    std::string raw;
    char buffer[16384];
    for (;;) {
        if (!Await(fd, POLLIN, deadline)) {
            answer.failure = "no answer before the deadline";
            break;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) {
            answer.failure = "recv: " + std::string(std::strerror(errno));
            break;
        }
        if (n > 0) raw.append(buffer, static_cast<size_t>(n));
        // A close (n == 0) lets an answer with neither length nor chunking end there; any other
        // close before a whole answer is a failure carrying the first 200 bytes.
        if (ParseAnswer(raw, n == 0, answer)) break;
        if (n == 0) {
            answer.failure = "closed after " + std::to_string(raw.size()) + " bytes: " + raw.substr(0, 200);
            break;
        }
    }
    ::close(fd);
    return answer;
}

long NextCallNumber() {
    static std::atomic<long> numbers{0};
    return ++numbers;
}

Outcome Classify(const Route& route, const Answer& answer) {
    if (answer.status == 0) return Outcome::kWrong;
    if (route.answered(answer)) return Outcome::kAnswered;
    if (route.refused(answer)) return Outcome::kRefused;
    return Outcome::kWrong;
}

Load::Load(int port, const std::vector<Route>& routes, int clients, std::chrono::seconds deadline)
    : port_(port), routes_(routes), deadline_(deadline) {
    // Every route gets a tally before any client starts, so EveryRouteAnsweredSinceBack waits for
    // each route and not only the ones already called, and this insert needs no lock.
    for (const Route& route : routes_) tallies_[route.name];
    for (int client = 0; client < clients; ++client) threads_.emplace_back([this, client] { Client(client); });
}

Load::~Load() { Stop(); }

void Load::MarkBack() {
    back_ = Clock::now();
    back_marked_ = true;
}

bool Load::EveryRouteAnsweredSinceBack() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [name, tally] : tallies_)
        if (tally.first_answer_after_back == Clock::time_point{}) return false;
    return true;
}

std::map<std::string, RouteTally> Load::Stop() {
    // A client sees stop_ only between calls, so a join can wait up to one deadline for a call in
    // flight; a second Stop joins nothing.
    stop_ = true;
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return tallies_;
}

void Load::Client(int client) {
    // Starting at the client's own index spreads the clients over the routes: with 5 routes,
    // client 7 begins at route 2.
    for (size_t turn = static_cast<size_t>(client); !stop_; ++turn) {
        const Route& route = routes_[turn % routes_.size()];
        const Call call = route.make(client, NextCallNumber());
        // This is read before the call starts, so a call sent before MarkBack never counts as the
        // first answer after it, however late it ends.
        const bool after_back = back_marked_;
        const Clock::time_point started = Clock::now();
        const Answer answer = HttpCall(port_, call.request, started + deadline_);
        const Clock::duration took = Clock::now() - started;
        const Outcome outcome = Classify(route, answer);
        // A process that is gone fails a request at once: no need to ask again in a tight loop.
        if (answer.status == 0 && took < deadline_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard<std::mutex> lock(mutex_);
        RouteTally& tally = tallies_[route.name];
        tally.slowest = std::max(tally.slowest, took);
        switch (outcome) {
            case Outcome::kAnswered:
                ++tally.answered;
                if (!call.key.empty()) tally.acknowledged.push_back(call.key);
                if (after_back && tally.first_answer_after_back == Clock::time_point{})
                    tally.first_answer_after_back = Clock::now();
                break;
            case Outcome::kRefused:
                // Only the first refusal and the first wrong answer keep a sample; the counts grow
                // for all of them.
                if (tally.refused++ == 0) tally.refused_sample = std::to_string(answer.status) + " " + answer.body;
                break;
            case Outcome::kWrong:
                if (tally.wrong++ == 0)
                    tally.wrong_sample = answer.status
                                             ? std::to_string(answer.status) + " " + answer.body.substr(0, 300)
                                             : answer.failure;
                break;
        }
    }
}

int ThreadsOf(int pid) {
    std::error_code ec;
    int threads = 0;
    // There is one entry per thread in /proc/<pid>/task; a process that is gone gives 0.
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/task", ec), end; !ec && it != end;
         it.increment(ec))
        ++threads;
    return threads;
}

Sampler::Sampler(int pid, std::function<int()> sessions)
    : thread_([this, pid, sessions = std::move(sessions)] {
          while (!stop_) {
              most_threads_ = std::max(most_threads_.load(), ThreadsOf(pid));
              try {
                  most_sessions_ = std::max(most_sessions_.load(), sessions());
              } catch (...) {
                  // The server is down: no sessions to count.
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
      }) {}

Sampler::~Sampler() {
    stop_ = true;
    thread_.join();
}

}  // namespace zelto::test
