// The server's running state, shared by the listener threads, the session
// sweeper and the connection threads. Internal to the server.
#pragma once

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "web/http/server.h"

namespace zelto::http {

struct HttpServer::Impl {
    std::vector<int> listen_fds;
    std::vector<uint16_t> bound_ports;
    int wake_fd = -1;  // an eventfd; readable once the server stops
    std::vector<std::thread> listeners;

    std::thread sweeper;
    std::mutex sweeper_mutex;
    std::condition_variable sweeper_wake;
    bool sweeper_stop = false;

    // Live client connections: their sockets (shut down when the server stops)
    // and the number of connection threads still running.
    std::mutex live_mutex;
    std::condition_variable live_changed;
    std::list<int> live_sockets;
    size_t live_threads = 0;
    std::atomic<bool> stopping{false};
};

}  // namespace zelto::http
