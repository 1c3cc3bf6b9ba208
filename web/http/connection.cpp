// Reading requests and writing answers: the I/O thread's side of a connection.
#include "web/http/connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <new>

#include "web/http/server_core.h"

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

// The bytes a body must grow by within each window of its least rate (0:
// no least rate).
uint64_t BytesPerWindow(const ServerSettings& settings) {
    auto window = static_cast<uint64_t>(std::max<int64_t>(settings.receive_rate_window.count(), 0));
    uint64_t rate = std::min<uint64_t>(settings.min_receive_rate, uint64_t{1} << 32);
    return std::min<uint64_t>(window, uint64_t{1} << 30) * rate / 1000;
}

// The time `bytes` take at `rate` bytes a second (none without a rate).
std::chrono::milliseconds TimeFor(uint64_t bytes, uint64_t rate) {
    if (rate == 0) return std::chrono::milliseconds::max() / 4;
    return std::chrono::milliseconds(static_cast<int64_t>(std::min<uint64_t>(bytes / rate * 1000 + bytes % rate * 1000 / rate,
                                                                             uint64_t{1} << 40)));
}

}  // namespace

Connection::Connection(ServerCore& core, ConnectionOwner& owner, boost::asio::io_context& context,
                       const Binding& binding, int fd, const IpAddress& local, uint16_t local_port,
                       const IpAddress& remote, uint16_t remote_port)
    : core_(core),
      owner_(owner),
      context_(context),
      settings_(core.settings),
      fd_(fd),
      peer_(core.owner, binding, local, local_port, remote, remote_port),
      reader_(core.settings, &core.body_budget),
      watch_(context),
      in_(&core.header_budget, core.settings.max_header_bytes + kReadChunk) {
    request_.SetRemote(remote, remote_port);
    request_.SetLocal(local, local_port);
}

Connection::~Connection() {
    if (!watch_.registered() && fd_ >= 0) ::close(fd_);  // otherwise the watch closes it
}

template <typename Step>
void Connection::Enter(const char* step, Step&& action) {
    try {
        action();
    } catch (const std::exception& failure) {
        Close(std::string("failed on the I/O thread (") + step + "): " + failure.what());
    } catch (...) {
        Close(std::string("failed on the I/O thread (") + step + ")");
    }
    if (ended()) owner_.ConnectionEnded(*this);  // frees this connection
}

void Connection::Start() {
    Enter("receive", [&] {
        FaultPoint("receive");
        // The first request's header must be complete within the time-out from
        // the connection's start; later ones from their first byte.
        header_deadline_ = Clock::now() + settings_.header_timeout;
        header_deadline_set_ = true;
        reader_.Begin(request_);
        // The client usually sends its request as soon as it is connected: try
        // it before any wait.
        ReceiveRequest();
    });
}

void Connection::StopReading() {
    Enter("stop", [&] {
        if (phase_ == Phase::kClosed) return;
        ::shutdown(fd_, SHUT_RD);
        if (phase_ == Phase::kHandling && AnswerSentByWorker()) TakeBackSentAnswer();
        // An idle connection (waiting for a request not begun) goes at once.
        if (phase_ == Phase::kReading && !reader_.started() && !has_unread() && wait_pending_) {
            watch_.Cancel();
        }
    });
}

void Connection::Abort() {
    Enter("stop", [&] {
        aborted_.store(true, std::memory_order_relaxed);
        if (phase_ == Phase::kClosed) return;
        if (HandlerStillOut()) return Close("closed by the server's stop while its handler ran");
        if (phase_ == Phase::kWriting) return Close("its answer was still unsent when the server stopped");
        Close();
    });
}

void Connection::Wait(bool for_write, Clock::time_point deadline) {
    if (!watch_.registered()) watch_.Register(fd_);  // throws: closes the connection
    deadline_ = deadline.time_since_epoch().count();
    expired_ = false;
    watch_.Wait(for_write, &Connection::WaitDone, this, !for_write && maybe_unread_);
    wait_pending_ = true;
    waiting_to_write_ = for_write;
}

void Connection::WaitDone(void* connection, const boost::system::error_code& error) {
    auto* self = static_cast<Connection*>(connection);
    self->wait_pending_ = false;
    // A wait for reading used up its edge: until a read finds the socket empty.
    if (!error && !self->waiting_to_write_) self->maybe_unread_ = true;
    if (self->posted_) {
        // The wait armed at the hand-over, cancelled by OnAnswered.
        self->posted_ = false;
        return self->Enter("answered", [&] { self->TakeAnswer(); });
    }
    self->Enter("ready", [&] {
        FaultPoint("ready");
        self->OnReady(error == boost::asio::error::operation_aborted);
    });
}

void Connection::CancelWaitIfExpired(Clock::rep now) {
    if (!wait_pending_ || expired_) return;
    Clock::rep deadline = deadline_;
    if (phase_ == Phase::kHandling) {
        // No deadline while the handler runs; once the worker has sent the
        // answer itself, the idle time counts from the answer's end.
        if (!AnswerSentByWorker()) return;
        deadline = answered_at_ + std::chrono::duration_cast<Clock::duration>(settings_.idle_timeout).count();
    }
    if (deadline > now) return;
    expired_ = true;
    watch_.Cancel();
}

void Connection::OnReady(bool cancelled) {
    deadline_ = 0;
    if (phase_ == Phase::kClosed) return;
    // The wait armed at the hand-over: the worker's post brings the answer,
    // unless the worker sent it and let go (the connection is back, reading).
    if (phase_ == Phase::kHandling && HandlerStillOut()) return;
    if (cancelled) {
        // Past its deadline (the sweep), or stopping.
        if (!expired_ || phase_ == Phase::kClosing) return Close();
        if (phase_ == Phase::kWriting) return Close("did not read its answer in time");
        if (reader_.header_done()) return Close("sent its request body too slowly");
        if (reader_.started() || has_unread() || first_) return Close("sent no whole request header in time");
        return Close();  // idle past the keep-alive time: nothing to report
    }
    switch (phase_) {
        case Phase::kReading: return ReceiveRequest();
        case Phase::kWriting: return Flush();
        case Phase::kClosing: return DrainBeforeClose();
        default: return;
    }
}

void Connection::ReceiveRequest() {
    char* buffer = ReadBuffer();
    for (int round = 0; round < kReadsPerWake; ++round) {
        ssize_t n = Read(buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return Close();  // the client left, or the connection failed
        RequestReader::State state = Offer(std::string_view(buffer, static_cast<size_t>(n)));
        if (state == RequestReader::State::kDone) return HandOver();
        if (state == RequestReader::State::kFailed) return Refuse(refusal_);
        // The reader refuses long before a header outgrows this.
        if (in_.size() > settings_.max_header_bytes + kReadChunk) return Close();
        if (static_cast<size_t>(n) < kReadChunk) break;
    }
    WaitForMore();
}

ssize_t Connection::Read(char* buffer) {
    ssize_t n = ::recv(fd_, buffer, kReadChunk, MSG_DONTWAIT);
    // Short of a full buffer, the socket is empty for now: new bytes bring a new edge.
    if (n >= 0 || errno != EINTR) maybe_unread_ = n == static_cast<ssize_t>(kReadChunk);
    return n;
}

RequestReader::State Connection::Offer(std::string_view fresh) {
    std::string_view bytes = fresh;
    bool kept = has_unread();
    if (kept) {
        if (!in_.Append(fresh)) return RefuseKeeping();
        bytes = in_.view();
    }
    size_t total = 0;
    RequestReader::State state = OfferPastBlankLines(reader_, bytes, total);
    // An idle connection holds no buffer: the room goes with the last byte.
    if (kept) {
        in_.Consume(total);
    } else if (total < bytes.size() && state != RequestReader::State::kFailed && !in_.Append(bytes.substr(total))) {
        return RefuseKeeping();
    }
    refusal_ = reader_.failure_status();
    return state;
}

RequestReader::State Connection::RefuseKeeping() {
    core_.log.Write("HTTP client " + peer_.remote_address() + ":" + std::to_string(peer_.remote_port()) +
                    " refused (503): the unfinished request headers of all clients hold max_total_header_bytes");
    in_.Clear();
    refusal_ = 503;
    return RequestReader::State::kFailed;
}

void Connection::WaitForMore() {
    phase_ = Phase::kReading;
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
            if (header_deadline_ <= now) return Close("sent no whole request header in time");
            deadline = header_deadline_;
        }
    } else {
        if (reader_.expects_continue() && !continue_sent_) {
            continue_sent_ = true;
            outbox_.Append(kContinue);
            after_write_ = AfterWrite::kReadOn;
            answer_started_ = now;
            return Flush();
        }
        // Each read within its time-out, and the body at the least rate in
        // every window, counted anew each time it reached it: what came
        // before earns no credit, so a trickle cannot stretch it.
        const uint64_t received = request_.body().size();
        const uint64_t per_window = BytesPerWindow(settings_);
        if (!body_started_set_ || received >= rate_target_) {
            body_started_set_ = true;
            rate_target_ = received + per_window;
            rate_deadline_ = now + settings_.receive_rate_window;
        }
        deadline = now + settings_.body_read_timeout;
        if (per_window > 0) {
            if (rate_deadline_ <= now) return Close("sent its request body too slowly");
            deadline = std::min(deadline, rate_deadline_);
        }
    }
    Wait(false, deadline);
}

void Connection::Refuse(int status) {
    // The body read so far and its share of the budget go back at once.
    reader_.ReleaseBody();
    AppendRefusal(outbox_.Tail(), status);
    after_write_ = AfterWrite::kClose;
    answer_started_ = Clock::now();
    Flush();
}

void Connection::HandOver() {
    FaultPoint("submit");
    phase_ = Phase::kHandling;
    answered_here_ = core_.inline_routes && core_.inline_routes(peer_, request_);
    // A worker may send the answer itself when nothing of a next request has
    // been read and the connection stays open: the wait for the next request
    // is armed first, so that the I/O thread learns of it without a post.
    answer_inline_ = !answered_here_ && !has_unread() && settings_.keep_alive && reader_.keep_alive();
    handoff_.store(answer_inline_ ? kHandling : kParked, std::memory_order_relaxed);
    if (answer_inline_) Wait(false, Clock::time_point::max());  // no deadline while the handler runs
    core_.handlers_out.fetch_add(1);
    try {
        if (answered_here_) {
            owner_.AnswerHere(&Connection::RunOnWorker, this);
        } else {
            core_.workers.Submit(WorkerPool::Job{&Connection::RunOnWorker, this});
        }
    } catch (...) {
        core_.handlers_out.fetch_sub(1);
        phase_ = Phase::kReading;
        throw;
    }
    // From here the worker has the request; the I/O thread waits for OnAnswered.
    handler_out_ = true;
}

void Connection::HandBack() {
    PostToReactor(context_, [this] { Enter("answered", [&] { OnAnswered(); }); });
}

void Connection::TakeAnswerHere() {
    Enter("answered", [&] { OnAnswered(); });
}

void Connection::OnAnswered() {
    if (phase_ == Phase::kHandling && wait_pending_) {
        // The wait armed at the hand-over is still queued: cancelled, its
        // completion takes the answer (one wait at a time on the socket).
        posted_ = true;
        watch_.Cancel();
        return;
    }
    TakeAnswer();
}

void Connection::TakeAnswer() {
    handler_out_ = false;
    FaultPoint("answered");
    if (phase_ == Phase::kClosed) return CloseSocket();  // aborted meanwhile: the socket was only shut down
    if (broken_) return Close("its answer could not be built");
    after_write_ = AfterWrite::kNextRequest;
    answer_started_ = Clock::now();
    Flush();
}

void Connection::Flush() {
    phase_ = Phase::kWriting;
    switch (outbox_.SendTo(fd_)) {
        case Outbox::Progress::kDone:
            break;
        case Outbox::Progress::kBlocked: {
            // Each wait within the send time-out, and the answer as a whole at
            // the least rate.
            Clock::time_point now = Clock::now();
            Clock::time_point whole =
                answer_started_ + settings_.send_timeout + TimeFor(outbox_.sent(), settings_.min_send_rate);
            if (whole <= now) return Close("did not read its answer in time");
            return Wait(true, std::min(now + settings_.send_timeout, whole));
        }
        case Outbox::Progress::kFailed:
            return Close();  // the client left, or a file ended before its length
    }
    outbox_.Clear();
    switch (after_write_) {
        case AfterWrite::kReadOn: return WaitForMore();
        case AfterWrite::kNextRequest: return NextRequest();
        case AfterWrite::kClose: return StartClosing();
    }
}

bool Connection::HandlerStillOut() {
    if (!handler_out_) return false;
    uint8_t state = kHandling;
    if (handoff_.compare_exchange_strong(state, kParked, std::memory_order_acq_rel)) return true;
    if (state != kAnswered) return true;  // parked already: the worker posts when it is done
    TakeBackSentAnswer();
    return false;
}

void Connection::TakeBackSentAnswer() {
    // What the worker did is seen here: acquired with kAnswered.
    handler_out_ = false;
    BeginNextRequest();
    // The wait armed at the hand-over now waits for the next request.
    deadline_ = answered_at_ + std::chrono::duration_cast<Clock::duration>(settings_.idle_timeout).count();
}

void Connection::NextRequest() {
    if (closing_) {
        // The client meant to go on: let it read the answer before the socket goes.
        if (reader_.keep_alive()) return StartClosing();
        return Close();
    }
    BeginNextRequest();
    if (!has_unread()) return WaitForMore();
    // The client sent the next request already.
    RequestReader::State state = Offer({});
    if (state == RequestReader::State::kFailed) return Refuse(refusal_);
    if (state == RequestReader::State::kNeedMore) return WaitForMore();
    HandOver();
}

void Connection::BeginNextRequest() {
    first_ = false;
    header_deadline_set_ = false;
    body_started_set_ = false;
    continue_sent_ = false;
    reader_.Begin(request_);
    phase_ = Phase::kReading;
}

void Connection::StartClosing() {
    phase_ = Phase::kClosing;
    ::shutdown(fd_, SHUT_WR);
    closing_deadline_ = Clock::now() + kClosingTime;
    drained_ = 0;
    DrainBeforeClose();
}

void Connection::DrainBeforeClose() {
    char* buffer = ReadBuffer();
    while (drained_ < kClosingDrain) {
        ssize_t n = Read(buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (closing_deadline_ <= Clock::now()) break;
            return Wait(false, closing_deadline_);
        }
        if (n <= 0) break;
        drained_ += static_cast<size_t>(n);
    }
    Close();
}

void Connection::Close(std::string_view why) {
    if (phase_ == Phase::kClosed) return;
    bool worker_has_it = HandlerStillOut();
    phase_ = Phase::kClosed;
    if (!why.empty()) {
        core_.log.Write("HTTP client " + peer_.remote_address() + ":" + std::to_string(peer_.remote_port()) +
                        " disconnected: " + std::string(why));
        // Cut off, not closed gently: what the kernel still holds for a
        // client that does not read is dropped rather than trickled out.
        linger reset{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    if (worker_has_it && answer_inline_) {
        // The worker may be sending on the socket this moment: shut down, it
        // stays open until the worker hands back (TakeAnswer), so that its
        // number cannot name another socket meanwhile.
        ::shutdown(fd_, SHUT_RDWR);
        watch_.Cancel();
        return;
    }
    CloseSocket();
    in_.Clear();
    if (!worker_has_it) {
        // The body's share of the budget and the unsent answer go now; while
        // a worker has them, it gives them back itself.
        reader_.ReleaseBody();
        outbox_.Clear();
    }
}

void Connection::CloseSocket() {
    if (fd_ < 0) return;
    // A pending wait completes (cancelled) and only then may the connection end.
    if (watch_.registered()) {
        watch_.Close();
    } else {
        ::close(fd_);
    }
    fd_ = -1;
}

}  // namespace zelto::http
