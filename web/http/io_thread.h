// One I/O thread of the server: its reactor (an Asio io_context run by this
// one thread), the listening sockets it accepts from (one per binding), the
// connections it accepted, and the sweep that ends waits past their deadline.
// Internal to the server, which owns the I/O threads; an I/O thread owns its
// listening sockets and its connections (connection.h), and knows of the
// server only what the server core lends it (server_core.h).
//
// Connections are created where they are accepted and stay with their
// reactor, so no connection is handed between I/O threads; the kernel spreads
// new ones among the reactors' listening sockets. Handlers never run here:
// the thread only reads requests and writes answers, never waiting on one
// socket, so its other connections are never held up by one of them.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "web/http/connection.h"
#include "web/http/listen_socket.h"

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
    // Ends the thread. Connections left (abandoned handlers) are freed with it.
    void Stop();

private:
    struct Listener;

    void ConnectionEnded(Connection& connection) override;
    // Runs `action` on the reactor and waits for it (from another thread).
    template <typename Action>
    void RunOnReactor(Action action);
    void WaitForClients(Listener& listener);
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
    std::thread thread_;
};

}  // namespace zelto::http
