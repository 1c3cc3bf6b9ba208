// Writing answers: on the thread that ran the handler, blocking while the
// client reads, each wait for room in the socket within the send time-out.
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <stdexcept>

#include "web/http/connection.h"
#include "web/http/http_date.h"

namespace zelto::http {

namespace {

constexpr size_t kInlineBody = 4096;      // bodies up to this size go out in the same write as the head
constexpr size_t kStreamChunk = 64 * 1024;
constexpr uint64_t kSmallFile = 64 * 1024;  // files up to this size are copied behind the head
// A worker keeps buffers up to this size for the next answer; larger ones go back.
constexpr size_t kKeptBuffer = 1 << 20;

// The head (and small bodies) of the answer being written, and encoded content
// or stream bytes: per thread, so that idle connections hold none.
struct OutputBuffers {
    std::string head;
    std::string scratch;
};

OutputBuffers& Buffers() {
    thread_local OutputBuffers buffers;
    return buffers;
}

void TrimBuffers() {
    OutputBuffers& buffers = Buffers();
    if (buffers.head.capacity() > kKeptBuffer) std::string().swap(buffers.head);
    if (buffers.scratch.capacity() > kKeptBuffer) std::string().swap(buffers.scratch);
}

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

}  // namespace

void Connection::WriteAnswer() {
    struct Trim {
        ~Trim() { TrimBuffers(); }
    } trim;
    std::string& out = Buffers().head;
    std::string& scratch = Buffers().scratch;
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
            scratch.assign(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>());
            AppendHead(response_, body_allowed, scratch.size());
            if (head_request_ || !body_allowed) return SendAll(out);
            return SendAll(out, scratch);
        }
        uint64_t size = static_cast<uint64_t>(end);
        AppendHead(response_, body_allowed, size);
        if (head_request_ || !body_allowed) return SendAll(out);
        if (size <= kSmallFile) {
            // A small stream goes out in the same write as the head.
            size_t head_size = out.size();
            out.resize(head_size + size);
            stream->read(out.data() + head_size, static_cast<std::streamsize>(size));
            if (static_cast<uint64_t>(stream->gcount()) != size) {
                out.resize(head_size + static_cast<size_t>(std::max<std::streamsize>(stream->gcount(), 0)));
                closing_ = true;  // the stream shrank under us: the client sees a short body
            }
            return SendAll(out);
        }
        SendAll(out);
        scratch.resize(kStreamChunk);
        uint64_t sent = 0;
        while (sent < size) {
            stream->read(scratch.data(), static_cast<std::streamsize>(std::min<uint64_t>(kStreamChunk, size - sent)));
            std::streamsize got = stream->gcount();
            if (got <= 0) break;
            SendAll(std::string_view(scratch.data(), static_cast<size_t>(got)));
            sent += static_cast<uint64_t>(got);
        }
        if (sent != size) closing_ = true;  // the stream shrank under us
        return;
    }

    std::string_view body;
    if (response_.ContentIsSentAsIs()) {
        body = response_.content();
    } else {
        scratch.clear();
        response_.AppendEncodedContent(scratch);
        body = scratch;
    }
    AppendHead(response_, body_allowed, body.size());
    if (head_request_ || !body_allowed) return SendAll(out);
    if (body.size() <= kInlineBody) {
        out.append(body);
        return SendAll(out);
    }
    SendAll(out, body);
}

// Status line and headers, in a fixed order: "Connection", "Content-Type",
// "Last-Modified", "Content-Length", "Content-Disposition", "Location", "Date",
// the custom headers in the order added, then one "Set-Cookie" per cookie.
void Connection::AppendHead(const Response& response, bool with_length, uint64_t length) {
    std::string& out = Buffers().head;
    out.clear();
    out.append("HTTP/1.1 ");
    AppendNumber(out, static_cast<uint64_t>(response.status()));
    out.push_back(' ');
    AppendClean(out, response.reason());
    out.append("\r\n");
    if (closing_) {
        out.append("Connection: close\r\n");
    } else if (request_.version() == 10) {
        out.append("Connection: keep-alive\r\n");
    }
    size_t mark = out.size();
    out.append("Content-Type: ");
    size_t value_start = out.size();
    if (response.AppendWireContentType(out)) {
        for (size_t i = value_start; i < out.size(); ++i) {
            if (out[i] == '\r' || out[i] == '\n' || out[i] == '\0') out[i] = ' ';
        }
        out.append("\r\n");
    } else {
        out.resize(mark);
    }
    if (auto modified = response.last_modified()) {
        char date[29];
        FormatHttpDate(*modified, date);
        out.append("Last-Modified: ");
        out.append(date, sizeof date);
        out.append("\r\n");
    }
    if (with_length) {
        out.append("Content-Length: ");
        AppendNumber(out, length);
        out.append("\r\n");
    }
    if (!response.content_disposition().empty()) {
        out.append("Content-Disposition: ");
        AppendClean(out, response.content_disposition());
        out.append("\r\n");
    }
    if (!response.location().empty()) {
        out.append("Location: ");
        AppendClean(out, response.location());
        out.append("\r\n");
    }
    out.append("Date: ");
    out.append(CurrentDate());
    out.append("\r\n");
    for (const auto& [name, value] : response.custom_headers()) {
        AppendClean(out, name);
        out.append(": ");
        AppendClean(out, value);
        out.append("\r\n");
    }
    for (const Cookie& cookie : response.cookies()) {
        out.append("Set-Cookie: ");
        AppendClean(out, cookie.name);
        out.push_back('=');
        AppendClean(out, cookie.value);
        if (!cookie.path.empty()) {
            out.append("; Path=");
            AppendClean(out, cookie.path);
        }
        if (cookie.http_only) out.append("; HttpOnly");
        out.append("\r\n");
    }
    out.append("\r\n");
}

bool Connection::WaitWritable() {
    pollfd waiting{fd_, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&waiting, 1, static_cast<int>(settings_.send_timeout.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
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
        ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable()) continue;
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
        SendAll(Buffers().head);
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
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable()) continue;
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
    std::string& out = Buffers().head;
    if (head_request_ || !body_allowed) return SendAll(out);
    if (size > kSmallFile) {
        SendAll(out);
        return SendFile(fd, size);
    }
    // A small file goes out in the same write as the head.
    size_t head_size = out.size();
    out.resize(head_size + size);
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(fd, out.data() + head_size + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            broken_ = true;  // nothing sent yet, but the answer cannot be completed
            throw std::runtime_error("file shorter than announced");
        }
        got += static_cast<size_t>(n);
    }
    SendAll(out);
}

void Connection::AppendRefusal(std::string& out, int status) {
    std::string_view reason = ReasonPhrase(status);
    std::string body = "<html><body><h1>" + std::to_string(status) + " " + std::string(reason) + "</h1></body></html>";
    out.append("HTTP/1.1 ");
    AppendNumber(out, static_cast<uint64_t>(status));
    out.push_back(' ');
    out.append(reason);
    out.append("\r\nConnection: close\r\nContent-Type: text/html; charset=ISO-8859-1\r\nContent-Length: ");
    AppendNumber(out, body.size());
    out.append("\r\nDate: ");
    out.append(CurrentDate());
    out.append("\r\n\r\n");
    out.append(body);
}

}  // namespace zelto::http
