// One client connection. Internal to the server.
//
// Ownership and threads: a connection is owned by its I/O thread (io_thread.h,
// through the ConnectionOwner below), which frees it once the connection says
// it has ended; nothing else frees it. Its socket and everything that reads
// or writes it are used on that thread only. While its handler runs, a worker
// holds the request, the response and the outbox (never the socket), and
// hands them back by posting to the I/O thread; until then the I/O thread
// touches none of them and the connection cannot end.
//
// The life of a request: the I/O thread reads it as its bytes come (while the
// client is silent the connection is a few hundred bytes and no thread);
// once it is whole a worker (or, for a route that has proved quick, the I/O
// thread itself: quick_routes.h) runs the command handler, which builds the answer
// (text, a file to send from its descriptor, or a stream) into the outbox and
// returns; the I/O thread then writes the outbox as the socket takes bytes.
// A connection whose answer is still unsent reads nothing more: pipelined
// requests wait in the client's socket, so a client that does not read holds
// one answer and no thread.
//
// It ends when the client leaves, a deadline passes (the I/O thread's sweep
// cancels the wait past it), a request is refused, the server stops, or a
// step on the I/O thread fails (the failure is logged).
#pragma once

#include <boost/asio/execution/relationship.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/require.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "web/http/connection_context.h"
#include "web/http/outbox.h"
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
// answer a request of a quick route on its own thread.
class ConnectionOwner {
public:
    virtual void ConnectionEnded(Connection& connection) = 0;
    // Calls answer(connection) soon on the owner's thread, as a worker would;
    // `route_key` names its route (quick_routes.h).
    virtual void AnswerHere(void (*answer)(void*), void* connection, size_t route_key) = 0;

protected:
    ~ConnectionOwner() = default;
};

// Tests only: called at the steps of the I/O thread's path ("receive",
// "submit", "answered", "ready"); a hook that throws stands for a step that
// fails (out of memory, say).
inline std::atomic<void (*)(std::string_view step)> reactor_fault_for_tests{nullptr};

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
    // Stopping, past the grace period: closes the socket now. A handler
    // still running keeps the connection until it returns.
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

    // Runs one step of the I/O thread: a failure closes the connection and
    // is logged; once the connection has ended, its owner is told (the last
    // thing the step does).
    template <typename Step>
    void Enter(const char* step, Step&& action);
    bool ended() const { return phase_ == Phase::kClosed && !wait_pending_ && !handler_out_; }

    // --- Reading requests (I/O thread) --------------------------------------
    void Wait(bool for_write, Clock::time_point deadline);
    void OnReady(bool cancelled);
    void ReceiveRequest();
    // Offers `fresh` bytes (and those kept from before) to the reader.
    RequestReader::State Offer(std::string_view fresh);
    // Waits for more of the current request, with the deadline of its stage.
    void WaitForMore();
    void Refuse(int status);
    // The request is whole: a worker answers it.
    void HandOver();
    // The worker is done: it posts OnAnswered to the I/O thread, where the
    // answer goes out.
    void HandBack();
    void OnAnswered();
    // Writes the outbox as far as the socket takes it; then `after_write_`.
    void Flush();
    void NextRequest();
    // Half-closes and reads what the client still sends for a moment, so that
    // the answer is not lost to a reset caused by unread bytes.
    void StartClosing();
    void DrainBeforeClose();
    // Closes the socket; `why` (when not empty) is logged with the peer.
    void Close(std::string_view why = {});
    bool has_unread() const { return in_begin_ < in_.size(); }

    // --- Answering (worker; connection_answer.cpp) ----------------------------
    static void RunOnWorker(void* connection);
    void Answer();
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
    boost::asio::posix::stream_descriptor descriptor_;
    // Received bytes not consumed yet: [in_begin_, in_.size()). Usually empty:
    // a request that arrives in one read is offered straight from the read.
    std::string in_;
    size_t in_begin_ = 0;

    Phase phase_ = Phase::kReading;
    AfterWrite after_write_ = AfterWrite::kClose;
    bool wait_pending_ = false;  // an async wait is queued with the reactor
    bool handler_out_ = false;   // a worker has the request
    bool expired_ = false;       // the sweep cancelled the wait past its deadline
    Clock::rep deadline_ = 0;    // of the wait in progress
    Clock::time_point header_deadline_;
    Clock::time_point body_started_;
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

    // The worker's, while it has the request.
    size_t route_key_ = 0;  // of the request at hand (quick_routes.h)
    bool head_request_ = false;
    bool closing_ = false;  // "Connection: close" after this answer
    bool broken_ = false;   // the answer could not be built: close without it
};

}  // namespace zelto::http
