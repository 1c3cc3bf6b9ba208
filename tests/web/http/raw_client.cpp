/*
 * Provides a minimal blocking TCP client for the HTTP tests, plus helpers for building a GET
 * request, taking the status and body out of an answer, and making a temporary file. Bytes
 * received beyond one answer are kept in pending_, so pipelined answers can be read one by one
 * with ReadAnswer. Fill, ReadAll and WaitClosed all add to that same buffer. Every read is bounded
 * by a deadline, so a server that stops answering makes a test fail rather than hang.
 */
#include "raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace zelto::http::test {

namespace {

socklen_t MakeAddress(const std::string& host, uint16_t port, sockaddr_storage& storage) {
    std::memset(&storage, 0, sizeof storage);
    // Any colon marks an IPv6 literal; everything else is taken as IPv4 dotted text.
    if (host.find(':') != std::string::npos) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr);
        return sizeof(sockaddr_in6);
    }
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    inet_pton(AF_INET, host.c_str(), &v4->sin_addr);
    return sizeof(sockaddr_in);
}

}  // namespace

// Socket options are applied before connect. On a failed bind or connect, fd_ is left at -1, which
// later calls pass straight to the system.
RawClient::RawClient(const std::string& host, uint16_t port, const std::string& source, int receive_buffer) {
    sockaddr_storage address;
    socklen_t length = MakeAddress(host, port, address);
    fd_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Only a positive size is applied, so 0 keeps the system's default receive buffer.
    if (receive_buffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    if (!source.empty()) {
        sockaddr_storage local;
        socklen_t local_length = MakeAddress(source, 0, local);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), local_length) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) ::close(fd_);
}

void RawClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a write to a connection the server already closed return an error
        // instead of raising SIGPIPE.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;  // the server may close early; the test looks at the answer
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void RawClient::ShutdownWrite() { ::shutdown(fd_, SHUT_WR); }

long RawClient::ReadSome(size_t max, std::chrono::milliseconds timeout) {
    pollfd waiting{fd_, POLLIN, 0};
    // Returns -1 when nothing arrives in time, 0 on a receive error or end of stream, otherwise
    // the number of bytes read, which are discarded.
    if (::poll(&waiting, 1, static_cast<int>(timeout.count())) <= 0) return -1;
    char buffer[16384];
    ssize_t n = ::recv(fd_, buffer, std::min(max, sizeof buffer), 0);
    return n < 0 ? 0 : static_cast<long>(n);
}

bool RawClient::Fill(std::chrono::steady_clock::time_point deadline) {
    // Rounding the remaining time up means that less than one millisecond left still waits 1 ms
    // rather than 0.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[16384];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(n));
    return true;
}

std::string RawClient::ReadAnswer(bool head_only, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    size_t head_end;
    // The head is complete only once the blank line is in the buffer. If it never arrives before
    // the deadline, an empty string is returned and the bytes stay buffered.
    while ((head_end = pending_.find("\r\n\r\n")) == std::string::npos) {
        if (!Fill(deadline)) return std::string();
    }
    head_end += 4;
    std::string head = pending_.substr(0, head_end);
    size_t length = 0;
    size_t at = head.find("\r\nContent-Length: ");
    // 18 is the length of "\r\nContent-Length: ". stoul stops at the following CR, so only the
    // number is read.
    if (at != std::string::npos && !head_only) length = std::stoul(head.substr(at + 18));
    // Interim 100 answers and 304 answers carry no body, whatever their headers say.
    if (head.compare(0, 12, "HTTP/1.1 100") == 0 || head.compare(9, 3, "304") == 0) length = 0;
    while (pending_.size() < head_end + length) {
        if (!Fill(deadline)) break;
    }
    // On timeout a short answer is returned. Bytes past this answer stay in pending_ for the next
    // call.
    size_t take = std::min(pending_.size(), head_end + length);
    std::string answer = pending_.substr(0, take);
    pending_.erase(0, take);
    return answer;
}

std::string RawClient::ReadAll(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Fill(deadline)) {
    }
    // The buffer is cleared after the move because a moved-from string's contents are not
    // guaranteed to be empty.
    std::string all = std::move(pending_);
    pending_.clear();
    return all;
}

bool RawClient::WaitClosed(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // End of stream or a receive error both count as closed. Data that arrived meanwhile is
        // kept, not discarded.
        if (n <= 0) return true;
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

std::string Exchange(uint16_t port, std::string_view request) {
    RawClient client("127.0.0.1", port);
    client.Send(request);
    return client.ReadAnswer();
}

std::string Get(std::string_view path, std::string_view extra) {
    std::string request = "GET ";
    // Extra header lines must already end in CRLF; the final CRLF closes the head.
    request.append(path).append(" HTTP/1.1\r\nHost: h\r\n").append(extra).append("\r\n");
    return request;
}

int StatusOf(std::string_view answer) {
    // Anything not starting "HTTP/1.1 " with three digits after it gives 0, so an empty answer
    // from a timeout reads as status 0.
    if (answer.size() < 12 || !answer.starts_with("HTTP/1.1 ")) return 0;
    int status = 0;
    for (char c : answer.substr(9, 3)) {
        if (c < '0' || c > '9') return 0;
        status = status * 10 + (c - '0');
    }
    return status;
}

std::string BodyOf(std::string_view answer) {
    size_t end = answer.find("\r\n\r\n");
    return end == std::string_view::npos ? std::string() : std::string(answer.substr(end + 4));
}

TempFile::TempFile(std::string_view stem, std::string_view bytes)
    : path_(std::filesystem::temp_directory_path() / (std::string(stem) + "_" + std::to_string(::getpid()) + ".bin")) {
    std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempFile::~TempFile() {
    std::error_code ignored;
    // The error-code overload keeps the destructor from throwing if the file is already gone.
    std::filesystem::remove(path_, ignored);
}

}  // namespace zelto::http::test
