// The server's running state, shared by its I/O threads, its workers and the
// connections. Internal to the server.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "web/http/body_budget.h"
#include "web/http/io_thread.h"
#include "web/http/listen_socket.h"
#include "web/http/quick_routes.h"
#include "web/http/server.h"
#include "web/http/worker_pool.h"

namespace zelto::http {

struct HttpServer::Impl {
    Impl(const ServerSettings& settings, WorkerPoolSettings pool)
        : workers(std::move(pool)), body_budget(settings.max_total_body_bytes) {}

    // The last thing a connection does when it has ended: after it, the
    // server may be gone.
    void ConnectionEnded() {
        if (!stopping.load()) {
            live_connections.fetch_sub(1);
            return;
        }
        std::lock_guard lock(live_mutex);
        live_connections.fetch_sub(1);
        live_changed.notify_all();
    }

    std::vector<uint16_t> bound_ports;
    std::vector<std::unique_ptr<IoThread>> io_threads;
    WorkerPool workers;
    QuickRoutes quick_routes;
    DescriptorReserve reserve;
    std::atomic<bool> stopping{false};

    // Client connections open, from accept to close. Stopping waits on
    // live_changed until none is left.
    std::atomic<size_t> live_connections{0};
    std::mutex live_mutex;
    std::condition_variable live_changed;

    BodyBudget body_budget;
};

}  // namespace zelto::http
