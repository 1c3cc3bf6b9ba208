// One client connection. Internal to the server.
//
// Ownership and threads: a connection is owned by its I/O thread (io_thread.h,
// through the ConnectionOwner below), which frees it once the connection says
// it has ended; nothing else frees it. Its socket's reactor registration
// (`watch_`) and everything that reads the socket are used on that
// thread only. While its handler runs, a worker holds the request, the
// response and the outbox; until it gives them back the I/O thread touches
// none of them and the connection cannot end.
//
// The life of a request: the I/O thread reads it as its bytes come (while the
// client is silent the connection is a few hundred bytes and no thread);
// once it is whole a worker (or, for a request the code declares never to
// block, the I/O thread itself: ServerCore::inline_routes) runs the command
// handler, which builds the answer (text, a file to send from its
// descriptor, or a stream) into the
// outbox and returns. A connection whose answer is still unsent reads nothing
// more: pipelined requests wait in the client's socket, so a client that does
// not read holds one answer and no thread.
//
// The hand-back. Most answers are a few bytes of text the socket takes at
// once, so the worker sends those itself and the I/O thread is not woken:
//  - When it hands a request to a worker (not one it answers itself) with nothing of a next request received, on a connection that
//    stays open, the I/O thread arms the wait for the next request first
//    (`answer_inline_`; the state `handoff_` is kHandling).
//  - The worker builds the answer. When the outbox holds only bytes and the
//    connection stays open, it sends them with one non-blocking send on the
//    raw descriptor (never a call on `watch_`, never waiting). All of
//    them gone, it sets kAnswered and lets go: the I/O thread takes the
//    connection back when the wait it armed completes (the next request's
//    bytes, the client's end, the idle time-out counted from the end of the
//    answer, the server's stop). Otherwise (a partial send, a file or
//    stream, closing, a broken answer, bytes of the next request already
//    read) it posts the hand-back to the I/O thread, which writes the rest.
//  - When that wait completes while the handler still runs, the I/O thread
//    sets kParked and reads nothing: the worker, finding kParked, posts the
//    hand-back instead of letting go (after its send, if it made one).
//  - Whoever changes kHandling first wins (compare-and-swap): exactly one of
//    "the worker lets go" and "the worker posts" happens. The I/O thread that
//    must close a connection while such a worker has it parks it too, and
//    only shuts the socket down: the descriptor is closed once the worker has
//    handed back, so the worker never writes to a number reused by another
//    socket. A post that arrives while the armed wait is still queued
//    cancels it, and the wait's completion takes the answer (`posted_`).
// Deadlines do not run while a handler does; the whole answer's least rate
// applies to what the I/O thread writes after a hand-back.
//
// It ends when the client leaves, a deadline passes (the I/O thread's sweep
// cancels the wait past it), a request is refused, the server stops, or a
// step on the I/O thread fails (the failure is logged).
#pragma once

#include <boost/asio/execution/relationship.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/require.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "web/http/connection_context.h"
#include "web/http/kept_bytes.h"
#include "web/http/outbox.h"
#include "web/http/readiness_watch.h"
#include "web/http/request.h"
#include "web/http/request_reader.h"
#include "web/http/response.h"

namespace zelto::http {

class Connection;
struct ServerCore;

// Queues `step` on a reactor. Queued from the reactor's own thread, it waits
// in that thread's queue until the running step returns, without a wake-up
// through the kernel (a plain post costs one epoll_ctl each time); queued from
// another thread, it wakes the reactor.
template <typename Step>
void PostToReactor(boost::asio::io_context& context, Step&& step) {
    boost::asio::post(boost::asio::require(context.get_executor(), boost::asio::execution::relationship.continuation),
                      std::forward<Step>(step));
}

// Who owns connections: told once that one has ended, it frees it; asked to
// answer a request that never blocks on its own thread.
class ConnectionOwner {
public:
    virtual void ConnectionEnded(Connection& connection) = 0;
    // Calls answer(connection) soon on the owner's thread, as a step of its
    // own.
    virtual void AnswerHere(void (*answer)(void*), void* connection) = 0;

protected:
    ~ConnectionOwner() = default;
};

// Tests only: called at the steps of the I/O thread's path ("receive",
// "submit", "answered", "ready"); a hook that throws stands for a step that
// fails (out of memory, say). A worker about to send its answer itself asks
// "answered" too, and hands back by posting when it throws.
inline std::atomic<void (*)(std::string_view step)> reactor_fault_for_tests{nullptr};

inline void FaultPoint(std::string_view step) {
    if (auto hook = reactor_fault_for_tests.load(std::memory_order_relaxed)) hook(step);
}

class Connection final : public ResponseSink {
public:
    using Clock = std::chrono::steady_clock;

    Connection(ServerCore& core, ConnectionOwner& owner, boost::asio::io_context& context, const Binding& binding,
               int fd, const IpAddress& local, uint16_t local_port, const IpAddress& remote, uint16_t remote_port);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // --- The I/O thread's calls (each may end the connection) ---------------
    // Serves a connection just accepted.
    void Start();
    // The sweep: ends the wait in progress once its deadline has passed
    // (ticks of Clock). Never ends the connection itself.
    void CancelWaitIfExpired(Clock::rep now);
    // Stopping: reads nothing more, so an idle connection ends at once and a
    // busy one after its answer.
    void StopReading();
    // Stopping, past the grace period: closes the socket now (shuts it down
    // while a worker may send on it). A handler still running keeps the
    // connection until it returns.
    void Abort();

    // --- The handler's own writes, on the worker (connection_answer.cpp) ---
    void SendHead(Response& response) override;
    void SendBody(std::string_view bytes) override;
    void SendFile(int fd, uint64_t size) override;
    void SendHeadAndFile(Response& response, int fd, uint64_t size) override;

private:
    enum class Phase {
        kReading,   // a request (or the next one) is being read
        kHandling,  // a worker has the request
        kWriting,   // the outbox is being written
        kClosing,   // half-closed, reading what the client still sends
        kClosed,    // the socket is closed; the connection ends once nothing is pending
    };
    // What follows once the outbox has gone out.
    enum class AfterWrite { kReadOn, kNextRequest, kClose };
    // Between the worker and the I/O thread while a handler runs (above).
    enum Handoff : uint8_t {
        kHandling,  // the worker has the request
        kParked,    // the I/O thread wants it back: the worker posts when done
        kAnswered,  // the worker sent the whole answer and let go
    };

    // Runs one step of the I/O thread: a failure closes the connection and
    // is logged; once the connection has ended, its owner is told (the last
    // thing the step does).
    template <typename Step>
    void Enter(const char* step, Step&& action);
    bool ended() const { return phase_ == Phase::kClosed && !wait_pending_ && !handler_out_; }

    // --- Reading requests (I/O thread) --------------------------------------
    void Wait(bool for_write, Clock::time_point deadline);
    static void WaitDone(void* connection, const boost::system::error_code& error);
    void OnReady(bool cancelled);
    void ReceiveRequest();
    // One non-blocking read into `buffer` (kReadChunk bytes), as recv().
    ssize_t Read(char* buffer);
    // Offers `fresh` bytes (and those kept from before) to the reader. On
    // kFailed, `refusal_` is the status to answer.
    RequestReader::State Offer(std::string_view fresh);
    // The bytes to keep do not fit the server's budget for them: logged, 503.
    RequestReader::State RefuseKeeping();
    // Waits for more of the current request, with the deadline of its stage.
    void WaitForMore();
    void Refuse(int status);
    // The request is whole: a worker answers it.
    void HandOver();
    // The worker is done and has not sent the whole answer itself: it posts
    // OnAnswered to the I/O thread, where the answer goes out.
    void HandBack();
    void OnAnswered();
    // The hand-back of a handler the I/O thread ran itself: OnAnswered at
    // once, as a step of the I/O thread.
    void TakeAnswerHere();
    // The worker's hand-back, on the I/O thread.
    void TakeAnswer();
    // Whether a worker still has the connection; when it does and it may
    // still let go, it is parked (told to post). An answer the worker sent
    // itself gives the connection back here and now.
    bool HandlerStillOut();
    bool AnswerSentByWorker() const {
        return handler_out_ && handoff_.load(std::memory_order_acquire) == kAnswered;
    }
    // After an answer the worker sent: waits for the next request.
    void TakeBackSentAnswer();
    // Writes the outbox as far as the socket takes it; then `after_write_`.
    void Flush();
    void NextRequest();
    void BeginNextRequest();
    // Half-closes and reads what the client still sends for a moment, so that
    // the answer is not lost to a reset caused by unread bytes.
    void StartClosing();
    void DrainBeforeClose();
    // Closes the socket; `why` (when not empty) is logged with the peer.
    void Close(std::string_view why = {});
    void CloseSocket();
    bool has_unread() const { return !in_.empty(); }

    // --- Answering (worker; connection_answer.cpp) ----------------------------
    static void RunOnWorker(void* connection);
    void Answer();
    void RunHandler();
    // Sends an answer of bytes only on a connection that stays open, when it
    // may (`answer_inline_`); true when all of it went out and the I/O
    // thread was left to take the connection back (kAnswered).
    bool SendItself();
    void Dispatch();
    void BuildAnswer();
    void AppendHead(const Response& response, bool with_length, uint64_t length);
    // The whole answer to a refused request.
    static void AppendRefusal(std::string& out, int status);
    bool StatusHasBody(int status) const { return status >= 200 && status != 204 && status != 304; }

    ServerCore& core_;
    ConnectionOwner& owner_;
    boost::asio::io_context& context_;
    const ServerSettings& settings_;
    int fd_;
    ConnectionContext peer_;
    RequestReader reader_;
    Request request_;
    Response response_;
    Outbox outbox_;
    // Registered with the reactor only once it must wait: a request that
    // arrives with its connection is answered without.
    ReadinessWatch watch_;
    // Received bytes not consumed yet, counted against the server's budget
    // for them. Usually empty: a request that arrives in one read is offered
    // straight from the read.
    KeptBytes in_;
    int refusal_ = 0;  // the status of the last refused Offer

    Phase phase_ = Phase::kReading;
    AfterWrite after_write_ = AfterWrite::kClose;
    bool wait_pending_ = false;  // an async wait is queued with the reactor
    // The socket may hold bytes no wait will report (readiness_watch.h): a
    // wait for reading completed, or a read filled its buffer, and no read
    // since found the socket empty.
    bool maybe_unread_ = false;
    bool waiting_to_write_ = false;  // of the wait in progress
    bool handler_out_ = false;   // a worker has the request
    bool expired_ = false;       // the sweep cancelled the wait past its deadline
    bool posted_ = false;        // OnAnswered came while the wait armed at the hand-over was queued
    Clock::rep deadline_ = 0;    // of the wait in progress
    Clock::time_point header_deadline_;
    // The body's least rate (server_settings.h): by `rate_deadline_` it must
    // have reached `rate_target_` bytes.
    Clock::time_point rate_deadline_;
    uint64_t rate_target_ = 0;
    Clock::time_point answer_started_;
    Clock::time_point closing_deadline_;
    size_t drained_ = 0;
    bool first_ = true;
    bool header_deadline_set_ = false;
    bool body_started_set_ = false;
    bool continue_sent_ = false;
    // Set when stopping aborts the connection while its handler runs: a
    // request still queued for a worker is then not handled.
    std::atomic<bool> aborted_{false};
    std::atomic<uint8_t> handoff_{kParked};
    // Set by the I/O thread before the hand-over: the worker may send the
    // answer itself, and the wait for the next request is armed.
    bool answer_inline_ = false;
    // When the worker finished sending the answer itself (ticks of Clock);
    // read by the I/O thread once it sees kAnswered.
    Clock::rep answered_at_ = 0;

    // The worker's, while it has the request.
    bool answered_here_ = false;  // handed to the I/O thread's AnswerHere, not to a worker
    bool head_request_ = false;
    bool closing_ = false;  // "Connection: close" after this answer
    bool broken_ = false;   // the answer could not be built: close without it
};

}  // namespace zelto::http
