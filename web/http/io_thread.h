// One I/O thread of the server: its reactor (an Asio io_context), the
// listening sockets it accepts from (one per binding), the connections it
// accepted, and the sweep that ends waits past their deadline. Internal to
// the server.
//
// Connections are created where they are accepted and stay with their
// reactor, so no connection is handed between I/O threads; the kernel spreads
// new ones among the reactors' listening sockets.
//
// The reactor is run by one thread at a time, its runner. A request of a
// quick route is answered by the runner itself (quick_routes.h); should that
// answer take longer than a moment after all, the server's housekeeping
// (TakeOverIfStuck) starts a new runner for the other connections, and the
// stuck one ends once its answer is done.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "web/http/listen_socket.h"

struct sockaddr;

namespace zelto::http {

class Connection;
class HttpServer;

class IoThread {
public:
    // `sweep_interval`: how often waits are checked against their deadlines.
    IoThread(HttpServer& server, std::chrono::milliseconds sweep_interval);
    ~IoThread();  // Stop()
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    boost::asio::io_context& context() { return context_; }

    // Accepts from `listen_fd` (which it then owns), one of the group of
    // binding `binding_index`. Before Start only.
    void AddListener(int listen_fd, size_t binding_index, const ListenGroup& group);
    // Starts the runner; throws std::system_error when it cannot.
    void Start();
    // Closes the listening sockets (on the reactor) and returns once they are.
    void StopAccepting();
    // Ends the runners; the connections must be gone.
    void Stop();

    // Serves `connection`'s request on the runner (it may end the connection).
    void ServeInline(Connection& connection);
    // Housekeeping: when the runner has been answering one request for longer
    // than `blocked` and is seen asleep twice in a row (on a lock, the
    // database, a slow client), or for longer than `busy` whatever it does, a
    // new runner takes the reactor over. Returns whether the reactor answered requests itself since
    // the last call (or is answering one).
    bool TakeOverIfStuck(std::chrono::steady_clock::duration blocked, std::chrono::steady_clock::duration busy);

    // The registry of live connections (any thread).
    void Register(Connection& connection);
    void Unregister(Connection& connection);
    // Calls `action` for every live connection, under the registry's lock.
    void ForEachConnection(const std::function<void(Connection&)>& action);

private:
    struct Listener;

    void StartRunner(uint64_t generation);
    void Run(uint64_t generation);
    void WaitForClients(Listener& listener);
    void AcceptClients(Listener& listener);
    // Stops accepting on `listener` for a moment (out of descriptors or memory).
    void PauseAccepting(Listener& listener);
    void StartConnection(const Listener& listener, int fd, const sockaddr* remote);
    void ScheduleSweep();
    void Sweep();

    HttpServer& server_;
    const std::chrono::milliseconds sweep_interval_;
    boost::asio::io_context context_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    boost::asio::steady_timer sweep_timer_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    bool accepting_ = true;  // on the reactor

    // The runner of the current generation runs the reactor; older ones end
    // as soon as their answer is done.
    std::atomic<uint64_t> generation_{0};
    // When the request the runner answers itself began (steady clock ticks), 0 between.
    std::atomic<int64_t> serving_since_{0};
    std::atomic<pid_t> serving_thread_{0};
    std::atomic<uint64_t> served_inline_{0};
    // Housekeeping's own: the count of requests answered here it saw last, and
    // the request whose runner it saw waiting (its start).
    uint64_t served_seen_ = 0;
    int64_t seen_waiting_since_ = 0;
    std::mutex runners_mutex_;
    std::condition_variable runners_ended_;
    size_t runners_ = 0;
    bool started_ = false;

    std::mutex registry_mutex_;
    Connection* first_ = nullptr;
};

}  // namespace zelto::http
