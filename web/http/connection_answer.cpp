// Answering: on the worker that has the request (or the I/O thread, for a
// request that never blocks). The handler runs, and the answer is built into the
// connection's outbox (connection.h). An answer of bytes the socket takes at
// once the worker sends itself, with one non-blocking send on the raw
// descriptor; anything else its I/O thread writes afterwards. Nothing here
// waits for the client or touches the connection's reactor registration.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <istream>
#include <iterator>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "web/http/connection.h"
#include "web/http/fixed_headers.h"
#include "web/http/http_date.h"
#include "web/http/server_core.h"
#include "web/http/session_store.h"

namespace zelto::http {

namespace {

constexpr size_t kInlineBody = 4096;        // bodies up to this size are copied behind the head
constexpr uint64_t kSmallFile = 64 * 1024;  // files and streams up to this size are read behind the head

void AppendNumber(std::string& out, uint64_t value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Room for the head of an answer, so that it is built without the text
// growing on the way: the lines every head may have, and the texts the
// response holds.
size_t HeadSizeEstimate(const Response& response) {
    constexpr size_t kFixedLines = 256;  // status, Connection, Content-Type, Content-Length, Date, Last-Modified
    size_t size = kFixedLines + response.reason().size() + response.content_type().size() +
                  response.char_set().size() + response.content_disposition().size() + response.location().size() +
                  response.custom_header_lines().size();
    for (const Cookie& cookie : response.cookies())
        size += 32 + cookie.name.size() + cookie.value.size() + cookie.path.size();
    return size;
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

// A duplicate of a descriptor the caller keeps, for the outbox to send from.
FileDescriptor Duplicate(int fd) {
    FileDescriptor copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!copy) throw std::system_error(errno, std::generic_category(), "cannot keep the file open");
    return copy;
}

// Reads `size` bytes of `fd` from its start behind what `out` holds; false
// when the file is shorter.
bool ReadWhole(int fd, uint64_t size, std::string& out) {
    size_t head_size = out.size();
    out.resize(head_size + size);
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(fd, out.data() + head_size + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out.resize(head_size + got);
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void Connection::RunOnWorker(void* connection) { static_cast<Connection*>(connection)->Answer(); }

void Connection::RunHandler() {
    if (aborted_.load(std::memory_order_relaxed)) {
        reader_.ReleaseBody();  // the server stopped while this request waited: no handler
    } else {
        try {
            Dispatch();
        } catch (...) {
            broken_ = true;  // out of memory, most likely: the connection closes without an answer
        }
    }
}

void Connection::Answer() {
    RunHandler();
    // Hand the connection back: by letting go once the answer is sent, or by
    // a post. The I/O thread may end it as soon as either is done, so nothing
    // of it is touched afterwards.
    ServerCore& core = core_;
    if (!aborted_.load(std::memory_order_relaxed) && SendItself()) {
        core.handlers_out.fetch_sub(1);
        return;
    }
    if (answered_here_) {
        // Answered on the I/O thread: the answer goes out now rather than
        // after a post to itself.
        core.handlers_out.fetch_sub(1);
        return TakeAnswerHere();  // may end (and free) the connection
    }
    try {
        HandBack();
    } catch (...) {
        // Without memory for the post the connection cannot be handed back;
        // it stays until the server stops.
        core.log.Write("HTTP connection lost: no memory to hand its answer to the I/O thread");
    }
    core.handlers_out.fetch_sub(1);
}

bool Connection::SendItself() {
    if (!answer_inline_ || broken_ || closing_ || !outbox_.only_bytes()) return false;
    try {
        FaultPoint("answered");
    } catch (...) {
        return false;  // the step fails: handed back by a post, where it fails as well
    }
    // Non-blocking (MSG_DONTWAIT, MSG_NOSIGNAL): what the socket does not take
    // now is left to the I/O thread.
    if (outbox_.SendTo(fd_) != Outbox::Progress::kDone) return false;
    outbox_.Clear();
    answered_at_ = Clock::now().time_since_epoch().count();
    uint8_t state = kHandling;
    // Parked: the I/O thread saw the socket ready meanwhile and waits for a post.
    return handoff_.compare_exchange_strong(state, kAnswered, std::memory_order_acq_rel);
}

void Connection::Dispatch() {
    broken_ = false;
    SessionStore* store = core_.sessions;
    std::string_view cookie = store ? request_.session_cookie() : std::string_view();
    bool live = !cookie.empty() && store->Touch(cookie, peer_.remote_ip());
    request_.SetSession(store, live ? std::string(cookie) : std::string());

    response_.Reset();
    response_.set_sink(this);
    head_request_ = request_.method() == "HEAD";
    closing_ = !settings_.keep_alive || !reader_.keep_alive() || core_.stopping.load();
    try {
        if (core_.handler) {
            core_.handler(peer_, request_, response_);
        } else {
            response_.set_status(404);
        }
    } catch (...) {
        // A handler's failure ends here; the answer goes out as it stands.
    }
    // The body's memory and its share of the budget go back before the answer
    // does, so a client that follows up at once finds them free.
    reader_.ReleaseBody();
    if (response_.close_connection()) closing_ = true;
    if (response_.header_written()) {
        // A body shorter than the length announced leaves the client waiting: close.
        if (response_.content_length() && response_.body_bytes_written() != *response_.content_length()) {
            closing_ = true;
        }
    } else {
        BuildAnswer();
    }
    // An idle connection keeps no large content of the answer it sent.
    response_.SetContentStream(nullptr);
    if (response_.content().capacity() > 4096) std::string().swap(response_.mutable_content());
}

void Connection::BuildAnswer() {
    int status = response_.status();
    if (status < 100 || status > 999) response_.set_status(500);  // never answered: a failure
    if (response_.close_connection()) closing_ = true;
    bool body_allowed = StatusHasBody(response_.status());
    bool with_body = body_allowed && !head_request_;

    if (response_.content_file() >= 0) {
        struct stat info {};
        if (::fstat(response_.content_file(), &info) != 0 || !S_ISREG(info.st_mode)) {
            throw std::system_error(errno, std::generic_category(), "cannot read the content file");
        }
        uint64_t size = static_cast<uint64_t>(info.st_size);
        AppendHead(response_, body_allowed, size);
        if (!with_body) return;
        if (size <= kSmallFile) {
            if (!ReadWhole(response_.content_file(), size, outbox_.Tail())) closing_ = true;
            return;
        }
        outbox_.AppendFile(response_.TakeContentFile(), 0, size);
        return;
    }

    if (std::istream* stream = response_.content_stream()) {
        stream->clear();
        stream->seekg(0, std::ios::end);
        std::streamoff end = stream->tellg();
        stream->seekg(0, std::ios::beg);
        if (end < 0 || !*stream) {
            // Not seekable: read it whole to learn its length.
            stream->clear();
            std::string whole(std::istreambuf_iterator<char>(*stream), {});
            AppendHead(response_, body_allowed, whole.size());
            if (with_body) outbox_.AppendOwned(std::move(whole));
            return;
        }
        uint64_t size = static_cast<uint64_t>(end);
        AppendHead(response_, body_allowed, size);
        if (!with_body) return;
        if (size <= kSmallFile) {
            // A small stream goes out in the same write as the head.
            std::string& out = outbox_.Tail();
            size_t head_size = out.size();
            out.resize(head_size + size);
            stream->read(out.data() + head_size, static_cast<std::streamsize>(size));
            if (static_cast<uint64_t>(stream->gcount()) != size) {
                out.resize(head_size + static_cast<size_t>(std::max<std::streamsize>(stream->gcount(), 0)));
                closing_ = true;  // the stream shrank under us: the client sees a short body
            }
            return;
        }
        // A large one is read a chunk at a time as the client takes it.
        outbox_.AppendStream(response_.TakeContentStream(), size);
        return;
    }

    if (response_.ContentIsSentAsIs()) {
        size_t size = response_.content().size();
        AppendHead(response_, body_allowed, size);
        if (!with_body) return;
        if (size <= kInlineBody) {
            outbox_.Append(response_.content());
        } else {
            outbox_.AppendOwned(std::move(response_.mutable_content()));
        }
        return;
    }
    std::string encoded;
    response_.AppendEncodedContent(encoded);
    AppendHead(response_, body_allowed, encoded.size());
    if (with_body) outbox_.AppendOwned(std::move(encoded));
}

// Status line and headers, in a fixed order: "Connection", "Content-Type",
// "Last-Modified", "Content-Length", "Content-Disposition", "Location", "Date",
// the custom headers in the order added, then one "Set-Cookie" per cookie.
void Connection::AppendHead(const Response& response, bool with_length, uint64_t length) {
    std::string& out = outbox_.Tail();
    out.reserve(out.size() + HeadSizeEstimate(response));
    out.append("HTTP/1.1 ");
    AppendNumber(out, static_cast<uint64_t>(response.status()));
    out.push_back(' ');
    AppendCleanHeaderText(out, response.reason());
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
        BlankHeaderBreaks(out, value_start);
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
        AppendCleanHeaderText(out, response.content_disposition());
        out.append("\r\n");
    }
    if (!response.location().empty()) {
        out.append("Location: ");
        AppendCleanHeaderText(out, response.location());
        out.append("\r\n");
    }
    out.append("Date: ");
    out.append(CurrentDate());
    out.append("\r\n");
    out.append(response.custom_header_lines());  // blanked as they were added
    for (const Cookie& cookie : response.cookies()) {
        out.append("Set-Cookie: ");
        AppendCleanHeaderText(out, cookie.name);
        out.push_back('=');
        AppendCleanHeaderText(out, cookie.value);
        if (!cookie.path.empty()) {
            out.append("; Path=");
            AppendCleanHeaderText(out, cookie.path);
        }
        if (cookie.http_only) out.append("; HttpOnly");
        out.append("\r\n");
    }
    out.append("\r\n");
}

void Connection::SendHead(Response& response) {
    if (response.close_connection()) closing_ = true;
    if (auto length = response.content_length()) {
        int status = response.status();
        if (status < 100 || status > 999) response.set_status(500);
        AppendHead(response, StatusHasBody(response.status()), *length);
        return;
    }
    BuildAnswer();  // without an explicit length the whole answer goes now
}

void Connection::SendBody(std::string_view bytes) {
    if (head_request_ || bytes.empty()) return;
    outbox_.Append(bytes);
}

void Connection::SendFile(int fd, uint64_t size) {
    if (head_request_ || size == 0) return;
    if (size <= kSmallFile) {
        if (!ReadWhole(fd, size, outbox_.Tail())) closing_ = true;  // a short body: the client must not wait
        return;
    }
    outbox_.AppendFile(Duplicate(fd), 0, size);
}

void Connection::SendHeadAndFile(Response& response, int fd, uint64_t size) {
    if (response.close_connection()) closing_ = true;
    int status = response.status();
    if (status < 100 || status > 999) response.set_status(500);
    bool body_allowed = StatusHasBody(response.status());
    AppendHead(response, body_allowed, size);
    if (!body_allowed) return;
    SendFile(fd, size);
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
