#include "web/http/connection.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/error.hpp>

#include <cerrno>
#include <memory>

#include "web/http/io_thread.h"
#include "web/http/server_internal.h"

namespace zelto::http {

namespace {

// Bytes read at once, into a buffer of the reading thread: a connection keeps
// none of its own between requests.
constexpr size_t kReadChunk = 64 * 1024;
// Reads in a row for one readiness, while each fills the buffer (a large body).
constexpr int kReadsPerWake = 16;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// The gentle close: how long and how much it reads before the socket goes.
constexpr auto kClosingTime = std::chrono::seconds(1);
constexpr size_t kClosingDrain = 256 * 1024;

char* ReadBuffer() {
    thread_local std::unique_ptr<char[]> buffer(new char[kReadChunk]);
    return buffer.get();
}

}  // namespace

Connection::Connection(HttpServer& server, IoThread& io, const Binding& binding, int fd, const IpAddress& local,
                       uint16_t local_port, const IpAddress& remote, uint16_t remote_port)
    : server_(server),
      io_(io),
      settings_(server.settings_),
      fd_(fd),
      context_(server, binding, local, local_port, remote, remote_port),
      reader_(server.settings_, &server.impl_->body_budget),
      descriptor_(io.context()) {
    request_.SetRemote(remote, remote_port);
    request_.SetLocal(local, local_port);
}

Connection::~Connection() {
    if (fd_ >= 0 && !descriptor_.is_open()) ::close(fd_);
}

void Connection::Start() {
    // The first request's header must be complete within the time-out from the
    // connection's start; later ones from their first byte.
    header_deadline_ = Clock::now() + settings_.header_timeout;
    header_deadline_set_ = true;
    reader_.Begin(request_);
    // The client usually sends its request as soon as it is connected: try
    // it before any wait.
    ReceiveRequest();
}

void Connection::Shutdown(int how) { ::shutdown(fd_, how); }

void Connection::Wait(Waiting what, Clock::time_point deadline) {
    waiting_ = what;
    if (!descriptor_.is_open()) {
        boost::system::error_code error;
        descriptor_.assign(fd_, error);
        if (error) return Close();
    }
    deadline_.store(deadline.time_since_epoch().count(), std::memory_order_relaxed);
    // From here the I/O thread's sweep may cancel the wait. The reactor guards
    // each descriptor's queue with a lock of its own, so a worker may queue the
    // wait while the I/O thread runs; once queued, only the I/O thread acts.
    armed_.store(true, std::memory_order_release);
    auto ready = [this](const boost::system::error_code& error) {
        OnReady(error == boost::asio::error::operation_aborted);
    };
    if (what == Waiting::kWrite) {
        descriptor_.async_wait(boost::asio::posix::descriptor_base::wait_write, ready);
    } else {
        descriptor_.async_wait(boost::asio::posix::descriptor_base::wait_read, ready);
    }
}

void Connection::CancelWaitIfExpired(Clock::rep now) {
    if (!armed_.load(std::memory_order_acquire)) return;
    Clock::rep deadline = deadline_.load(std::memory_order_relaxed);
    if (deadline == 0 || deadline > now) return;
    // Cancelling before the wait is queued does nothing; the next sweep tries again.
    boost::system::error_code ignored;
    descriptor_.cancel(ignored);
}

void Connection::OnReady(bool cancelled) {
    armed_.store(false, std::memory_order_relaxed);
    deadline_.store(0, std::memory_order_relaxed);
    if (cancelled) return Close();  // past its deadline: no answer
    switch (waiting_) {
        case Waiting::kRequest: return ReceiveRequest();
        case Waiting::kWrite: return ContinueWriting();
        case Waiting::kClosing: return DrainBeforeClose();
    }
}

void Connection::ReceiveRequest() {
    char* buffer = ReadBuffer();
    for (int round = 0; round < kReadsPerWake; ++round) {
        ssize_t n = ::recv(fd_, buffer, kReadChunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return Close();  // the client left, or the connection failed
        RequestReader::State state = Offer(std::string_view(buffer, static_cast<size_t>(n)));
        if (state == RequestReader::State::kDone) return HandOver();
        if (state == RequestReader::State::kFailed) return Refuse(reader_.failure_status());
        // The reader refuses long before a header outgrows this.
        if (in_.size() - in_begin_ > settings_.max_header_bytes + kReadChunk) return Close();
        if (static_cast<size_t>(n) < kReadChunk) break;
    }
    WaitForMore();
}

RequestReader::State Connection::Offer(std::string_view fresh) {
    std::string_view bytes = fresh;
    bool kept = has_unread();
    if (kept) {
        if (!fresh.empty()) {
            in_.erase(0, in_begin_);
            in_begin_ = 0;
            in_.append(fresh);
        }
        bytes = std::string_view(in_).substr(in_begin_);
    }
    size_t total = 0;
    RequestReader::State state;
    for (;;) {
        size_t used = 0;
        state = reader_.Offer(bytes.substr(total), used);
        total += used;
        // Blank lines before a request are consumed on their own: offer the rest again.
        if (state != RequestReader::State::kNeedMore || used == 0 || total == bytes.size() ||
            reader_.header_done()) {
            break;
        }
    }
    if (kept) {
        in_begin_ += total;
    } else if (total < bytes.size()) {
        in_.assign(bytes.substr(total));
        in_begin_ = 0;
    }
    if (!has_unread()) {
        std::string().swap(in_);  // an idle connection holds no buffer
        in_begin_ = 0;
    }
    return state;
}

void Connection::WaitForMore() {
    Clock::time_point now = Clock::now();
    Clock::time_point deadline;
    if (!reader_.header_done()) {
        if (!reader_.started() && !has_unread() && !first_) {
            deadline = now + settings_.idle_timeout;  // idle between requests
        } else {
            if (!header_deadline_set_) {
                header_deadline_ = now + settings_.header_timeout;
                header_deadline_set_ = true;
            }
            if (header_deadline_ <= now) return Close();
            deadline = header_deadline_;
        }
    } else {
        if (reader_.expects_continue() && !continue_sent_) {
            continue_sent_ = true;
            return WriteFromIo(kContinue, AfterWrite::kReadOn);
        }
        deadline = now + settings_.body_read_timeout;
    }
    Wait(Waiting::kRequest, deadline);
}

void Connection::Refuse(int status) {
    thread_local std::string refusal;
    refusal.clear();
    AppendRefusal(refusal, status);
    WriteFromIo(refusal, AfterWrite::kClose);
}

void Connection::WriteFromIo(std::string_view bytes, AfterWrite after) {
    after_write_ = after;
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            unsent_.assign(bytes.substr(sent));
            unsent_begin_ = 0;
            return Wait(Waiting::kWrite, Clock::now() + settings_.send_timeout);
        }
        if (n < 0) {
            broken_ = true;
            return Close();
        }
        sent += static_cast<size_t>(n);
    }
    if (after == AfterWrite::kReadOn) return WaitForMore();
    StartClosing();
}

void Connection::ContinueWriting() {
    while (unsent_begin_ < unsent_.size()) {
        ssize_t n = ::send(fd_, unsent_.data() + unsent_begin_, unsent_.size() - unsent_begin_,
                           MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return Wait(Waiting::kWrite, Clock::now() + settings_.send_timeout);
        }
        if (n < 0) {
            broken_ = true;
            return Close();
        }
        unsent_begin_ += static_cast<size_t>(n);
    }
    std::string().swap(unsent_);
    unsent_begin_ = 0;
    if (after_write_ == AfterWrite::kReadOn) return WaitForMore();
    StartClosing();
}

void Connection::StartClosing() {
    if (broken_) return Close();
    ::shutdown(fd_, SHUT_WR);
    closing_deadline_ = Clock::now() + kClosingTime;
    drained_ = 0;
    DrainBeforeClose();
}

void Connection::DrainBeforeClose() {
    char* buffer = ReadBuffer();
    while (drained_ < kClosingDrain) {
        ssize_t n = ::recv(fd_, buffer, kReadChunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (closing_deadline_ <= Clock::now()) break;
            return Wait(Waiting::kClosing, closing_deadline_);
        }
        if (n <= 0) break;
        drained_ += static_cast<size_t>(n);
    }
    Close();
}

void Connection::Close() {
    armed_.store(false, std::memory_order_relaxed);
    // The socket leaves the registry before it is closed, so that a stopping
    // server never shuts down a descriptor number that was reused meanwhile.
    io_.Unregister(*this);
    if (descriptor_.is_open()) {
        boost::system::error_code ignored;
        descriptor_.close(ignored);
    } else {
        ::close(fd_);
    }
    fd_ = -1;
    HttpServer::Impl& impl = *server_.impl_;
    delete this;
    impl.ConnectionEnded();
}

void Connection::HandOver() {
    HttpServer::Impl& impl = *server_.impl_;
    route_key_ = QuickRoutes::KeyOf(request_.method(), request_.path());
    on_io_thread_ = impl.quick_routes.IsQuick(route_key_);
    if (on_io_thread_) return io_.ServeInline(*this);
    impl.workers.Submit(WorkerPool::Job{&Connection::RunOnWorker, this});
}

void Connection::RunOnWorker(void* connection) {
    try {
        static_cast<Connection*>(connection)->ServeRequests();
    } catch (...) {
        // Nothing escapes a worker; ServeRequests ends the connection on every path.
    }
}

void Connection::ServeRequests() {
    for (;;) {
        Dispatch();
        if (broken_) return Close();
        if (closing_) {
            // The client meant to go on: let it read the answer before the socket goes.
            if (reader_.keep_alive()) return StartClosing();
            return Close();
        }
        first_ = false;
        header_deadline_set_ = false;
        continue_sent_ = false;
        reader_.Begin(request_);
        if (!has_unread()) return WaitForMore();
        // The client sent the next request already: it is served on this
        // thread too, unless this is the I/O thread and the route is not quick.
        RequestReader::State state = Offer({});
        if (state == RequestReader::State::kFailed) return Refuse(reader_.failure_status());
        if (state == RequestReader::State::kNeedMore) return WaitForMore();
        route_key_ = QuickRoutes::KeyOf(request_.method(), request_.path());
        if (on_io_thread_ && !server_.impl_->quick_routes.IsQuick(route_key_)) {
            on_io_thread_ = false;
            return server_.impl_->workers.Submit(WorkerPool::Job{&Connection::RunOnWorker, this});
        }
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
    QuickRoutes& quick_routes = server_.impl_->quick_routes;
    bool ask = quick_routes.AskWhetherItSleeps(route_key_);
    rusage usage_before{};
    if (ask) ::getrusage(RUSAGE_THREAD, &usage_before);
    Clock::time_point started = Clock::now();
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
    if (!broken_) {
        if (response_.close_connection()) closing_ = true;
        if (response_.header_written()) {
            // A body shorter than the length announced leaves the client waiting: close.
            if (response_.content_length() && response_.body_bytes_written() != *response_.content_length()) {
                closing_ = true;
            }
        } else {
            try {
                WriteAnswer();
            } catch (const std::exception&) {
                broken_ = true;
            }
        }
    }
    Clock::duration took = Clock::now() - started;
    bool slept = false;
    if (ask && took > QuickRoutes::kQuickAnyway) {
        rusage usage_after{};
        ::getrusage(RUSAGE_THREAD, &usage_after);
        slept = usage_after.ru_nvcsw != usage_before.ru_nvcsw;
    }
    quick_routes.Record(route_key_, took, slept);
    // An idle connection keeps no large content of the answer it sent.
    response_.SetContentStream(nullptr);
    if (response_.content().capacity() > 4096) std::string().swap(response_.mutable_content());
}

}  // namespace zelto::http
