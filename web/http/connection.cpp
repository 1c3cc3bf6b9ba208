#include "web/http/connection.h"

#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "web/http/http_date.h"
#include "web/http/server_internal.h"

namespace zelto::http {

namespace {

constexpr size_t kInitialBuffer = 8192;
constexpr size_t kInlineBody = 4096;      // bodies up to this size go out in the same write as the head
constexpr size_t kStreamChunk = 64 * 1024;
constexpr uint64_t kSmallFile = 64 * 1024;  // files up to this size are copied behind the head
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// Header text from handlers goes out with CR, LF and NUL blanked, so no value can
// start a header line of its own.
void AppendClean(std::string& out, std::string_view text) {
    size_t start = out.size();
    out.append(text);
    for (size_t i = start; i < out.size(); ++i) {
        char c = out[i];
        if (c == '\r' || c == '\n' || c == '\0') out[i] = ' ';
    }
}

void AppendNumber(std::string& out, uint64_t value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// The "Date" value, formatted once per second per thread.
std::string_view CurrentDate() {
    thread_local std::time_t cached_second = 0;
    thread_local char cached[29];
    std::time_t now = std::time(nullptr);
    if (now != cached_second) {
        FormatHttpDate(now, cached);
        cached_second = now;
    }
    return std::string_view(cached, sizeof cached);
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left.count(), 1 << 30));
}

}  // namespace

Connection::Connection(HttpServer& server, const Binding& binding, int fd, const IpAddress& local,
                       uint16_t local_port, const IpAddress& remote, uint16_t remote_port)
    : server_(server),
      settings_(server.settings_),
      fd_(fd),
      context_(server, binding, local, local_port, remote, remote_port),
      reader_(server.settings_, &server.impl_->body_budget) {
    request_.SetRemote(remote, remote_port);
    request_.SetLocal(local, local_port);
}

Connection::~Connection() {
    if (fd_ >= 0) ::close(fd_);
}

void* Connection::ThreadMain(void* argument) {
    auto* connection = static_cast<Connection*>(argument);
    HttpServer& server = connection->server_;
    while (connection != nullptr) {
        try {
            connection->Run();
        } catch (...) {
            // Nothing escapes a connection thread.
        }
        server.ConnectionClosed(connection);
        connection = server.NextConnectionForSpareThread();
    }
    server.ThreadEnded();
    return nullptr;
}

void Connection::Run() {
    in_.resize(kInitialBuffer);
    start_ = std::chrono::steady_clock::now();
    bool first = true;
    while (ReadRequest(first)) {
        first = false;
        Dispatch();
        if (closing_ || broken_) {
            // The client meant to go on: let it read the answer before the socket goes.
            if (!broken_ && reader_.keep_alive()) CloseGently();
            return;
        }
    }
}

Connection::ReadResult Connection::ReadMore(int timeout_ms) {
    if (in_begin_ == in_end_) in_begin_ = in_end_ = 0;
    if (in_end_ == in_.size()) {
        if (in_begin_ > 0) {
            std::memmove(in_.data(), in_.data() + in_begin_, in_end_ - in_begin_);
            in_end_ -= in_begin_;
            in_begin_ = 0;
        } else {
            size_t limit = settings_.max_header_bytes + kInitialBuffer;
            if (in_.size() >= limit) return ReadResult::kClosed;  // the reader refuses long before
            in_.resize(std::min(limit, in_.size() * 2));
        }
    }
    if (timeout_ms >= 0) {
        pollfd waiting{fd_, POLLIN, 0};
        int ready;
        do {
            ready = ::poll(&waiting, 1, timeout_ms);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) return ReadResult::kClosed;
    }
    for (;;) {
        ssize_t n = ::recv(fd_, in_.data() + in_end_, in_.size() - in_end_, 0);
        if (n > 0) {
            in_end_ += static_cast<size_t>(n);
            return ReadResult::kData;
        }
        if (n < 0 && errno == EINTR) continue;
        return ReadResult::kClosed;  // end of stream, the idle time-out, or an error
    }
}

bool Connection::ReadRequest(bool first) {
    using Clock = std::chrono::steady_clock;
    reader_.Begin(request_);
    // The first request's header must be complete within the time-out from the
    // connection's start; later ones from their first byte.
    Clock::time_point header_deadline = start_ + settings_.header_timeout;
    bool deadline_set = first;
    bool continue_sent = false;
    for (;;) {
        if (in_end_ > in_begin_) {
            size_t used = 0;
            RequestReader::State state =
                reader_.Offer(std::string_view(in_.data() + in_begin_, in_end_ - in_begin_), used);
            in_begin_ += used;
            if (state == RequestReader::State::kDone) return true;
            if (state == RequestReader::State::kFailed) {
                SendRefusal(reader_.failure_status());
                CloseGently();
                return false;
            }
            if (used > 0 && in_end_ > in_begin_ && !reader_.header_done()) continue;  // blank lines skipped
        }
        int timeout_ms;
        if (!reader_.header_done()) {
            if (!reader_.started() && in_end_ == in_begin_ && !first) {
                timeout_ms = -1;  // idle between requests: the socket's own receive time-out
            } else {
                if (!deadline_set) {
                    header_deadline = Clock::now() + settings_.header_timeout;
                    deadline_set = true;
                }
                timeout_ms = RemainingMs(header_deadline);
                if (timeout_ms == 0) return false;
            }
        } else {
            if (reader_.expects_continue() && !continue_sent) {
                try {
                    SendAll(kContinue);
                } catch (const std::exception&) {
                    return false;
                }
                continue_sent = true;
            }
            timeout_ms = static_cast<int>(settings_.body_read_timeout.count());
        }
        if (ReadMore(timeout_ms) == ReadResult::kClosed) return false;
    }
}

void Connection::Dispatch() {
    SessionStore* store = settings_.sessions ? server_.sessions_.get() : nullptr;
    std::string_view cookie = store ? request_.session_cookie() : std::string_view();
    bool live = !cookie.empty() && store->Touch(cookie, context_.remote_ip());
    request_.SetSession(store, live ? std::string(cookie) : std::string());

    response_.Reset();
    response_.set_sink(this);
    head_request_ = request_.method() == "HEAD";
    closing_ = !settings_.keep_alive || !reader_.keep_alive() || server_.impl_->stopping.load();
    try {
        if (server_.handler_) {
            server_.handler_(context_, request_, response_);
        } else {
            response_.set_status(404);
        }
    } catch (...) {
        // A handler's failure ends here; the answer goes out as it stands.
    }
    // The body's memory and its share of the budget go back before the answer
    // does, so a client that follows up at once finds them free.
    reader_.ReleaseBody();
    if (broken_) return;
    if (response_.close_connection()) closing_ = true;
    if (response_.header_written()) {
        // A body shorter than the length announced leaves the client waiting: close.
        if (response_.content_length() && response_.body_bytes_written() != *response_.content_length()) {
            closing_ = true;
        }
        return;
    }
    try {
        WriteAnswer();
    } catch (const std::exception&) {
        broken_ = true;
    }
}

void Connection::WriteAnswer() {
    int status = response_.status();
    if (status < 100 || status > 999) response_.set_status(500);  // never answered: a failure
    if (response_.close_connection()) closing_ = true;
    bool body_allowed = StatusHasBody(response_.status());

    if (std::istream* stream = response_.content_stream()) {
        stream->clear();
        stream->seekg(0, std::ios::end);
        std::streamoff end = stream->tellg();
        stream->seekg(0, std::ios::beg);
        if (end < 0 || !*stream) {
            // Not seekable: read it whole to learn its length.
            stream->clear();
            scratch_.assign(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>());
            AppendHead(response_, body_allowed, scratch_.size());
            if (head_request_ || !body_allowed) return SendAll(out_);
            return SendAll(out_, scratch_);
        }
        uint64_t size = static_cast<uint64_t>(end);
        AppendHead(response_, body_allowed, size);
        if (head_request_ || !body_allowed) return SendAll(out_);
        if (size <= kSmallFile) {
            // A small stream goes out in the same write as the head.
            size_t head_size = out_.size();
            out_.resize(head_size + size);
            stream->read(out_.data() + head_size, static_cast<std::streamsize>(size));
            if (static_cast<uint64_t>(stream->gcount()) != size) {
                out_.resize(head_size + static_cast<size_t>(std::max<std::streamsize>(stream->gcount(), 0)));
                closing_ = true;  // the stream shrank under us: the client sees a short body
            }
            return SendAll(out_);
        }
        SendAll(out_);
        scratch_.resize(kStreamChunk);
        uint64_t sent = 0;
        while (sent < size) {
            stream->read(scratch_.data(), static_cast<std::streamsize>(std::min<uint64_t>(kStreamChunk, size - sent)));
            std::streamsize got = stream->gcount();
            if (got <= 0) break;
            SendAll(std::string_view(scratch_.data(), static_cast<size_t>(got)));
            sent += static_cast<uint64_t>(got);
        }
        if (sent != size) closing_ = true;  // the stream shrank under us
        return;
    }

    std::string_view body;
    if (response_.ContentIsSentAsIs()) {
        body = response_.content();
    } else {
        scratch_.clear();
        response_.AppendEncodedContent(scratch_);
        body = scratch_;
    }
    AppendHead(response_, body_allowed, body.size());
    if (head_request_ || !body_allowed) return SendAll(out_);
    if (body.size() <= kInlineBody) {
        out_.append(body);
        return SendAll(out_);
    }
    SendAll(out_, body);
}

// Status line and headers, in a fixed order: "Connection", "Content-Type",
// "Last-Modified", "Content-Length", "Content-Disposition", "Location", "Date",
// the custom headers in the order added, then one "Set-Cookie" per cookie.
void Connection::AppendHead(const Response& response, bool with_length, uint64_t length) {
    out_.clear();
    out_.append("HTTP/1.1 ");
    AppendNumber(out_, static_cast<uint64_t>(response.status()));
    out_.push_back(' ');
    AppendClean(out_, response.reason());
    out_.append("\r\n");
    if (closing_) {
        out_.append("Connection: close\r\n");
    } else if (request_.version() == 10) {
        out_.append("Connection: keep-alive\r\n");
    }
    size_t mark = out_.size();
    out_.append("Content-Type: ");
    size_t value_start = out_.size();
    if (response.AppendWireContentType(out_)) {
        for (size_t i = value_start; i < out_.size(); ++i) {
            if (out_[i] == '\r' || out_[i] == '\n' || out_[i] == '\0') out_[i] = ' ';
        }
        out_.append("\r\n");
    } else {
        out_.resize(mark);
    }
    if (auto modified = response.last_modified()) {
        char date[29];
        FormatHttpDate(*modified, date);
        out_.append("Last-Modified: ");
        out_.append(date, sizeof date);
        out_.append("\r\n");
    }
    if (with_length) {
        out_.append("Content-Length: ");
        AppendNumber(out_, length);
        out_.append("\r\n");
    }
    if (!response.content_disposition().empty()) {
        out_.append("Content-Disposition: ");
        AppendClean(out_, response.content_disposition());
        out_.append("\r\n");
    }
    if (!response.location().empty()) {
        out_.append("Location: ");
        AppendClean(out_, response.location());
        out_.append("\r\n");
    }
    out_.append("Date: ");
    out_.append(CurrentDate());
    out_.append("\r\n");
    for (const auto& [name, value] : response.custom_headers()) {
        AppendClean(out_, name);
        out_.append(": ");
        AppendClean(out_, value);
        out_.append("\r\n");
    }
    for (const Cookie& cookie : response.cookies()) {
        out_.append("Set-Cookie: ");
        AppendClean(out_, cookie.name);
        out_.push_back('=');
        AppendClean(out_, cookie.value);
        if (!cookie.path.empty()) {
            out_.append("; Path=");
            AppendClean(out_, cookie.path);
        }
        out_.append("\r\n");
    }
    out_.append("\r\n");
}

void Connection::SendAll(std::string_view first, std::string_view second) {
    if (broken_) throw std::runtime_error("connection lost");
    iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                      {const_cast<char*>(second.data()), second.size()}};
    int count = second.empty() ? 1 : 2;
    iovec* next = parts;
    while (count > 0) {
        msghdr message{};
        message.msg_iov = next;
        message.msg_iovlen = static_cast<size_t>(count);
        ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            broken_ = true;  // the client went away, or did not read within the send time-out
            throw std::runtime_error("connection lost");
        }
        size_t written = static_cast<size_t>(n);
        while (count > 0 && written >= next->iov_len) {
            written -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + written;
            next->iov_len -= written;
        }
    }
}

void Connection::SendHead(Response& response) {
    if (broken_) throw std::runtime_error("connection lost");
    if (response.close_connection()) closing_ = true;
    if (auto length = response.content_length()) {
        int status = response.status();
        if (status < 100 || status > 999) response.set_status(500);
        AppendHead(response, StatusHasBody(response.status()), *length);
        SendAll(out_);
        return;
    }
    WriteAnswer();  // without an explicit length the whole answer goes now
}

void Connection::SendBody(std::string_view bytes) {
    if (head_request_ || bytes.empty()) return;
    SendAll(bytes);
}

void Connection::SendFile(int fd, uint64_t size) {
    if (head_request_) return;
    if (broken_) throw std::runtime_error("connection lost");
    off_t offset = 0;
    uint64_t left = size;
    while (left > 0) {
        ssize_t n = ::sendfile(fd_, fd, &offset, static_cast<size_t>(std::min<uint64_t>(left, 1u << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            broken_ = true;
            throw std::runtime_error(n == 0 ? "file shorter than announced" : "connection lost");
        }
        left -= static_cast<uint64_t>(n);
    }
}

void Connection::SendHeadAndFile(Response& response, int fd, uint64_t size) {
    if (broken_) throw std::runtime_error("connection lost");
    if (response.close_connection()) closing_ = true;
    int status = response.status();
    if (status < 100 || status > 999) response.set_status(500);
    bool body_allowed = StatusHasBody(response.status());
    AppendHead(response, body_allowed, size);
    if (head_request_ || !body_allowed) return SendAll(out_);
    if (size > kSmallFile) {
        SendAll(out_);
        return SendFile(fd, size);
    }
    // A small file goes out in the same write as the head.
    size_t head_size = out_.size();
    out_.resize(head_size + size);
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(fd, out_.data() + head_size + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            broken_ = true;  // nothing sent yet, but the answer cannot be completed
            throw std::runtime_error("file shorter than announced");
        }
        got += static_cast<size_t>(n);
    }
    SendAll(out_);
}

void Connection::SendRefusal(int status) {
    std::string_view reason = ReasonPhrase(status);
    std::string body = "<html><body><h1>" + std::to_string(status) + " " + std::string(reason) + "</h1></body></html>";
    out_.clear();
    out_.append("HTTP/1.1 ");
    AppendNumber(out_, static_cast<uint64_t>(status));
    out_.push_back(' ');
    out_.append(reason);
    out_.append("\r\nConnection: close\r\nContent-Type: text/html; charset=ISO-8859-1\r\nContent-Length: ");
    AppendNumber(out_, body.size());
    out_.append("\r\nDate: ");
    out_.append(CurrentDate());
    out_.append("\r\n\r\n");
    out_.append(body);
    try {
        SendAll(out_);
    } catch (const std::exception&) {
    }
}

// Half-closes and reads what the client still sends for a moment, so that the
// answer is not lost to a reset caused by unread bytes.
void Connection::CloseGently() {
    if (broken_) return;
    ::shutdown(fd_, SHUT_WR);
    char sink[4096];
    size_t drained = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (drained < 256 * 1024) {
        int timeout_ms = RemainingMs(deadline);
        if (timeout_ms == 0) break;
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, timeout_ms) <= 0) break;
        ssize_t n = ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT);
        if (n <= 0) break;
        drained += static_cast<size_t>(n);
    }
}

}  // namespace zelto::http
