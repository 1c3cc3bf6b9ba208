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
// Handlers run on workers, except those of a route that has proved it never
// waits on anything (quick_routes.h: static files, short texts), which the
// reactor's thread answers itself, saving two thread switches. The reactor
// is run by one thread at a time, its runner; should a quick handler block
// after all, the server's housekeeping (TakeOverIfStuck) starts a new runner
// for the other connections, and the stuck one ends once its handler returns.
// At most kMaxRunners threads serve one I/O thread at any time.
//
// Handlers that wait on nothing but the database (ServerCore::fiber_routes)
// run on the reactor's thread too, each as a fiber (fiber_task.h) that
// leaves the thread while the database works; the thread names its waiter
// (util/socket_waiter.h) for its whole life.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "web/http/connection.h"
#include "web/http/fiber_task.h"
#include "web/http/listen_socket.h"
#include "web/http/readiness_watch.h"

struct sockaddr;

namespace zelto::http {

struct ServerCore;

class IoThread final : public ConnectionOwner {
public:
    // The runner and at most one that is finishing a quick handler that blocked.
    static constexpr size_t kMaxRunners = 2;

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
    // Ends the runners, waiting up to `wait` for one still in a handler;
    // false when one is (the server then leaves this object allocated).
    bool Stop(std::chrono::milliseconds wait = std::chrono::milliseconds::max());

    // Housekeeping: when the runner has been answering one request itself for
    // longer than `blocked` and is seen asleep twice in a row (on a lock, the
    // database), or for longer than `busy` whatever it does, a new runner
    // takes the reactor over (while fewer than kMaxRunners exist). Returns
    // whether the reactor answered requests itself since the last call (or
    // is answering one).
    bool TakeOverIfStuck(std::chrono::steady_clock::duration blocked, std::chrono::steady_clock::duration busy);

private:
    struct Listener;
    struct FiberRun;

    void ConnectionEnded(Connection& connection) override;
    void AnswerHere(void (*answer)(void*), void* connection, size_t route_key) override;
    bool KeepsReactor() override;
    void AnswerOnFiber(void (*handle)(void*), void (*done)(void*), void* connection) override;
    void StartRunner(uint64_t generation);
    void Run(uint64_t generation);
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

    // The runner of the current generation runs the reactor; older ones end
    // as soon as their handler returns.
    std::atomic<uint64_t> generation_{0};
    // When the request the runner answers itself began (steady clock ticks), 0 between.
    std::atomic<int64_t> serving_since_{0};
    std::atomic<pid_t> serving_thread_{0};
    std::atomic<size_t> serving_route_{0};
    std::atomic<uint64_t> served_here_{0};
    // Fibers started and not yet ended (fiber_task.h). While there are any,
    // no new runner takes the reactor over: a fiber is resumed only by the
    // thread that started it.
    std::atomic<size_t> fibers_out_{0};
    FiberWaits fiber_waits_;
    // Housekeeping's own: the count of requests answered here it saw last, and
    // the request whose runner it saw waiting (its start).
    uint64_t served_seen_ = 0;
    int64_t seen_waiting_since_ = 0;
    std::mutex runners_mutex_;
    std::condition_variable runners_ended_;
    size_t runners_ = 0;
    bool started_ = false;
};

}  // namespace zelto::http
