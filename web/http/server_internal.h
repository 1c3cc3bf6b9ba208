// The server's running state, shared by the listener threads, the session
// sweeper and the connection threads. Internal to the server.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "web/http/body_budget.h"
#include "web/http/server.h"

namespace zelto::http {

struct HttpServer::Impl {
    explicit Impl(const ServerSettings& settings) : body_budget(settings.max_total_body_bytes) {}

    std::vector<int> listen_fds;
    std::vector<uint16_t> bound_ports;
    // One descriptor held in reserve per listener (-1 when it could not be
    // had), for turning clients away at the descriptor limit (server.cpp).
    std::vector<int> reserve_fds;
    int wake_fd = -1;  // an eventfd; readable once the server stops
    std::vector<std::thread> listeners;

    std::thread sweeper;
    std::mutex sweeper_mutex;
    std::condition_variable sweeper_wake;
    bool sweeper_stop = false;

    // Live client connections: their sockets (shut down when the server stops),
    // how many there are, and the number of connection threads still running
    // (busy or spare).
    std::mutex live_mutex;
    std::condition_variable live_changed;
    std::list<int> live_sockets;
    size_t live_connections = 0;
    size_t live_threads = 0;
    std::atomic<bool> stopping{false};

    // A thread whose connection ended waits a while as a spare: the listener
    // hands the next connection to it instead of starting a thread.
    std::mutex spare_mutex;
    std::condition_variable spare_wake;
    std::deque<Connection*> handed_over;
    size_t spare_threads = 0;

    BodyBudget body_budget;
};

}  // namespace zelto::http
