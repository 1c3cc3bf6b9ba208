// One client connection. Internal to the server.
//
// A connection belongs to one I/O thread (io_thread.h), which waits for its
// bytes and reads its requests as they come; while the client is silent the
// connection is a few hundred bytes and no thread. A request read whole is
// answered by a worker (worker_pool.h), or by the I/O thread itself when its
// route has proved quick (quick_routes.h): the command handler runs, then the
// answer is written, blocking while the client reads it, within the send
// time-out. The same thread reads on from what the client sent meanwhile, and
// otherwise hands the connection back to the I/O thread's waiting. Exactly
// one thread acts for a connection at any moment: the one a wait completed
// on, or the one its request went to.
//
// It ends when the client leaves, a time-out passes (the I/O thread's sweep
// cancels a wait past its deadline), a request is refused, or the server stops.
#pragma once

#include <boost/asio/posix/stream_descriptor.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "web/http/request.h"
#include "web/http/request_reader.h"
#include "web/http/response.h"
#include "web/http/server.h"

namespace zelto::http {

class IoThread;

class Connection final : public ResponseSink {
public:
    using Clock = std::chrono::steady_clock;

    Connection(HttpServer& server, IoThread& io, const Binding& binding, int fd, const IpAddress& local,
               uint16_t local_port, const IpAddress& remote, uint16_t remote_port);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Serves a connection just accepted, on its I/O thread.
    void Start();
    // The sweep of its I/O thread: ends the wait in progress once its deadline
    // has passed (ticks of Clock).
    void CancelWaitIfExpired(Clock::rep now);
    // Stopping the server: shuts the socket down (SHUT_RD, SHUT_RDWR).
    void Shutdown(int how);
    // The handler and its answer, then the next request while one is at hand
    // (on a worker, or on the I/O thread for a quick route).
    void ServeRequests();

    // The I/O thread's list of its connections.
    Connection* registry_prev = nullptr;
    Connection* registry_next = nullptr;

    // The handler's own writes, on the thread that answers (connection_output.cpp).
    void SendHead(Response& response) override;
    void SendBody(std::string_view bytes) override;
    void SendFile(int fd, uint64_t size) override;
    void SendHeadAndFile(Response& response, int fd, uint64_t size) override;

private:
    // What a wait on the socket is for.
    enum class Waiting { kRequest, kWrite, kClosing };
    // What follows once bytes written from the I/O thread have all gone out.
    enum class AfterWrite { kReadOn, kClose };

    // --- Reading requests (the I/O thread, or the worker that answered) -----
    void Wait(Waiting what, Clock::time_point deadline);
    void OnReady(bool cancelled);
    // Reads what arrived and moves the request on.
    void ReceiveRequest();
    // Offers `fresh` bytes (and those kept from before) to the reader.
    RequestReader::State Offer(std::string_view fresh);
    // Waits for more of the current request, with the deadline of its stage.
    void WaitForMore();
    void Refuse(int status);
    // Writes `bytes` without blocking; what does not fit goes out as the
    // socket drains, then `after`.
    void WriteFromIo(std::string_view bytes, AfterWrite after);
    void ContinueWriting();
    // Half-closes and reads what the client still sends for a moment, so that
    // the answer is not lost to a reset caused by unread bytes.
    void StartClosing();
    void DrainBeforeClose();
    // Unregisters, closes and frees the connection.
    void Close();
    bool has_unread() const { return in_begin_ < in_.size(); }

    // --- Running requests (a worker, or the I/O thread for quick routes) -----
    // A request has arrived whole: it is answered here or on a worker.
    void HandOver();
    static void RunOnWorker(void* connection);
    void Dispatch();

    // --- Writing answers (a worker; connection_output.cpp) ------------------
    void WriteAnswer();
    void AppendHead(const Response& response, bool with_length, uint64_t length);
    void SendAll(std::string_view first, std::string_view second = {});
    // Waits until the socket takes more bytes, up to the send time-out.
    bool WaitWritable();
    // The whole answer to a refused request.
    static void AppendRefusal(std::string& out, int status);
    bool StatusHasBody(int status) const { return status >= 200 && status != 204 && status != 304; }

    HttpServer& server_;
    IoThread& io_;
    const ServerSettings& settings_;
    int fd_;
    ConnectionContext context_;
    RequestReader reader_;
    Request request_;
    Response response_;
    // Registered with the I/O thread's reactor only once it must wait: a
    // request that arrives with its connection is answered without.
    boost::asio::posix::stream_descriptor descriptor_;
    // Received bytes not consumed yet: [in_begin_, in_.size()). Usually empty:
    // a request that arrives in one read is offered straight from the read.
    std::string in_;
    size_t in_begin_ = 0;
    std::string unsent_;  // what the I/O thread still has to write
    size_t unsent_begin_ = 0;
    Waiting waiting_ = Waiting::kRequest;
    AfterWrite after_write_ = AfterWrite::kClose;
    std::atomic<bool> armed_{false};          // a wait is queued with the reactor
    std::atomic<Clock::rep> deadline_{0};     // of the wait in progress
    Clock::time_point header_deadline_;
    Clock::time_point closing_deadline_;
    size_t drained_ = 0;
    size_t route_key_ = 0;  // of the request at hand (quick_routes.h)
    bool on_io_thread_ = false;  // its handler runs on the I/O thread
    bool first_ = true;
    bool header_deadline_set_ = false;
    bool continue_sent_ = false;
    bool head_request_ = false;
    bool closing_ = false;
    bool broken_ = false;  // a write failed: nothing more goes out
};

}  // namespace zelto::http
