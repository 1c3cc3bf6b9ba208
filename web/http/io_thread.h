// One I/O thread of the server: its reactor (an Asio io_context run by this
// one thread), the listening sockets it accepts from (per binding its own and
// its neighbour's), the connections it accepted, and the sweep that ends
// waits past their deadline.
// Internal to the server, which owns the I/O threads; an I/O thread owns its
// listening sockets and its connections (connection.h), and knows of the
// server only what the server core lends it (server_core.h).
//
// Connections are created where they are accepted and stay with their
// reactor, so no connection is handed between I/O threads; the kernel spreads
// new ones among the reactors' listening sockets, and each reactor also
// accepts from its neighbour's socket, so that a free one takes what a busy
// one has not come to yet. The thread reads requests
// and writes the answers workers hand back to it (a worker sends an answer of
// bytes the socket takes at once itself: connection.h), never waiting on a
// socket.
//
// Handlers run on workers, except those the code declares never to block
// (ServerCore::inline_routes: static files, fixed texts), which the
// reactor's thread answers itself, saving two thread switches. One thread
// runs the reactor for its whole life.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "web/http/connection.h"
#include "web/http/listen_socket.h"
#include "web/http/readiness_watch.h"

struct sockaddr;

namespace zelto::http {

struct ServerCore;

class IoThread final : public ConnectionOwner {
public:
    // `sweep_interval`: how often waits are checked against their deadlines.
    IoThread(ServerCore& core, std::chrono::milliseconds sweep_interval);
    ~IoThread();  // Stop()
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    // Accepts from `listen_fd` (which it then owns), one of the group of
    // binding `binding_index`. Before Start only.
    void AddListener(int listen_fd, size_t binding_index, const ListenGroup& group);
    // Starts the thread; throws std::system_error when it cannot.
    void Start();
    // Closes the listening sockets and has every connection read no more
    // (idle ones end at once); returns once done.
    void StopAccepting();
    // Closes every connection left; handlers still running keep theirs until
    // they return. Returns once done.
    void AbortConnections();
    // Ends the thread, waiting up to `wait` for it to leave a handler it
    // runs; false when it is still in one (the server then leaves this
    // object allocated).
    bool Stop(std::chrono::milliseconds wait = std::chrono::milliseconds::max());

private:
    struct Listener;

    void ConnectionEnded(Connection& connection) override;
    void AnswerHere(void (*answer)(void*), void* connection) override;
    void Run();
    // Runs `action` on the reactor and waits for it (from another thread),
    // up to stop_abandon_after.
    template <typename Action>
    void RunOnReactor(Action action);
    // `ready_now`: clients may wait already (the last look did not empty the queue).
    void WaitForClients(Listener& listener, bool ready_now);
    static void ClientsWaiting(void* listener, const boost::system::error_code& error);
    void AcceptClients(Listener& listener);
    // Stops accepting on `listener` for a moment (out of descriptors or memory).
    void PauseAccepting(Listener& listener);
    void StartConnection(const Listener& listener, int fd, const sockaddr* remote);
    void ScheduleSweep();
    void Sweep();

    ServerCore& core_;
    const std::chrono::milliseconds sweep_interval_;
    boost::asio::io_context context_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    boost::asio::steady_timer sweep_timer_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    bool accepting_ = true;
    // The connections, each owned here until it ends (on the reactor only).
    std::unordered_map<Connection*, std::unique_ptr<Connection>> connections_;

    // The thread's end, told under the mutex as the last touch of this
    // object it makes (Stop waits for it).
    std::mutex mutex_;
    std::condition_variable ended_;
    bool running_ = false;
    bool started_ = false;
};

}  // namespace zelto::http
