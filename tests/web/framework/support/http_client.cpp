/*
 * A small blocking HTTP/1.1 client for the tests. The constructor connects a TCP socket and leaves
 * fd_ at -1 on any failure, so later calls do nothing and answers stay empty. Call writes the
 * request through Send and parses the answer with Read, which takes bytes from the pending_ buffer
 * that Fill tops up. Bytes past one answer stay in that buffer for the next, so one connection can
 * carry many calls. Fetch makes one connection per request.
 */
#include "tests/web/framework/support/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "util/text.h"

namespace zelto::web::test {

// The lookup ignores case and returns the first match, or an empty string when the header is
// absent, so HasHeader is what tells a missing header from an empty one.
std::string HttpAnswer::Header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (EqualsIgnoreCaseAscii(n, name)) return v;
    return {};
}

size_t HttpAnswer::HeaderCount(std::string_view name) const {
    size_t count = 0;
    for (const auto& h : headers)
        if (EqualsIgnoreCaseAscii(h.first, name)) ++count;
    return count;
}

std::vector<std::string> HttpAnswer::HeaderNames() const {
    std::vector<std::string> names;
    for (const auto& h : headers) names.push_back(h.first);
    return names;
}

HttpClient::HttpClient(const std::string& host, uint16_t port, const std::string& source) : host_(host) {
    // A colon in the host means an IPv6 literal such as "::1".
    bool v6 = host.find(':') != std::string::npos;
    fd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    // The optional source binds the local end to an IPv4 address before connecting.
    if (!source.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &local.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    int rc;
    if (v6) {
        sockaddr_in6 addr{};
        addr.sin6_family = AF_INET6;
        addr.sin6_port = htons(port);
        inet_pton(AF_INET6, host.c_str(), &addr.sin6_addr);
        rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } else {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
        rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    if (rc != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

HttpClient::~HttpClient() {
    if (fd_ >= 0) ::close(fd_);
}

void HttpClient::Send(std::string_view bytes) {
    while (!bytes.empty() && fd_ >= 0) {
        // Loops over partial sends. MSG_NOSIGNAL turns a write to a closed peer into an error
        // instead of a SIGPIPE that would end the test process.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

bool HttpClient::Fill() {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // How long a silent server is waited for: far past any answer a loaded
    // machine under the sanitizers gives late (a crowd of writes queued on
    // one lock answers one after another), so only a server that never
    // answers reads as no answer.
    constexpr int kSilenceMs = 60000;
    if (::poll(&p, 1, kSilenceMs) <= 0) return false;
    char buffer[65536];
    // One recv of up to 64 KiB; zero means the peer closed.
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(n));
    return true;
}

// Returns an empty answer when the head never completes, and status 0 when the body is cut short.
HttpAnswer HttpClient::Read(bool head_only) {
    HttpAnswer answer;
    size_t end;
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
        if (!Fill()) return answer;
    std::string_view head(pending_.data(), end);
    size_t line_end = head.find("\r\n");
    answer.status_line = std::string(head.substr(0, line_end));
    // The status code sits at offsets 9 to 11, so "HTTP/1.1 404 Not Found" gives 404; a shorter
    // line leaves the status unset.
    if (answer.status_line.size() >= 12) answer.status = std::stoi(answer.status_line.substr(9, 3));
    size_t pos = line_end == std::string_view::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
        size_t next = head.find("\r\n", pos);
        if (next == std::string_view::npos) next = head.size();
        std::string_view line = head.substr(pos, next - pos);
        size_t colon = line.find(':');
        // A line without a colon is kept as a name with an empty value.
        answer.headers.emplace_back(std::string(line.substr(0, colon)),
                                    colon == std::string_view::npos ? "" : Trim(line.substr(colon + 1)));
        pos = next + 2;
    }
    // Drops the head and its blank line, leaving any body bytes in the buffer.
    pending_.erase(0, end + 4);
    size_t length = 0;
    // Only Content-Length frames the body. HEAD, 304 and 204 answers have none, and without the
    // header the body is empty.
    if (!head_only && answer.status != 304 && answer.status != 204 && answer.HasHeader("Content-Length"))
        length = std::stoull(answer.Header("Content-Length"));
    while (pending_.size() < length)
        if (!Fill()) {
            answer.status = 0;
            return answer;
        }
    answer.body = pending_.substr(0, length);
    pending_.erase(0, length);
    return answer;
}

HttpAnswer HttpClient::Call(std::string_view method, std::string_view path, std::string_view headers,
                            std::string_view body) {
    std::string request;
    request.append(method).append(" ").append(path).append(" HTTP/1.1\r\nHost: ").append(host_).append("\r\n");
    request.append(headers);
    // An empty POST still sends "Content-Length: 0".
    if (!body.empty() || method == "POST") request.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
    request.append("\r\n").append(body);
    Send(request);
    return Read(method == "HEAD");
}

// Reads and keeps data until the peer closes, which returns true, or the time runs out, which
// returns false.
bool HttpClient::WaitClosed(std::chrono::milliseconds timeout) {
    if (fd_ < 0) return true;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return true;
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

// The connection closes when client goes out of scope on return.
HttpAnswer Fetch(uint16_t port, std::string_view method, std::string_view path, std::string_view headers,
                 std::string_view body) {
    HttpClient client("127.0.0.1", port);
    return client.Call(method, path, headers, body);
}

}  // namespace zelto::web::test
