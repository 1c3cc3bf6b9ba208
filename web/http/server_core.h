// What a running server lends to the layers beneath it: its I/O threads and
// their connections read these, and never see the server itself. The server
// creates one when it starts and owns it; everything beneath holds a
// reference that is valid while the server is active.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "web/http/body_budget.h"
#include "web/http/connection_context.h"
#include "web/http/event_log.h"
#include "web/http/listen_socket.h"
#include "web/http/server_settings.h"
#include "web/http/worker_pool.h"

namespace zelto::http {

class SessionStore;

struct ServerCore {
    ServerCore(HttpServer& owner, const ServerSettings& settings, std::vector<Binding> bindings, CommandHandler handler,
               InlineRoutes inline_routes, SessionStore* sessions, WorkerPoolSettings pool, EventLog::Sink log)
        : owner(owner),
          settings(settings),
          bindings(std::move(bindings)),
          handler(std::move(handler)),
          inline_routes(std::move(inline_routes)),
          sessions(sessions),
          body_budget(settings.max_total_body_bytes),
          header_budget(settings.max_total_header_bytes),
          workers(std::move(pool)),
          log(std::move(log)) {}
    ServerCore(const ServerCore&) = delete;
    ServerCore& operator=(const ServerCore&) = delete;

    // Only handed to handlers (ConnectionContext); the layers here never use it.
    HttpServer& owner;
    // Copies taken when the server started: fixed while it runs.
    const ServerSettings settings;
    const std::vector<Binding> bindings;
    const CommandHandler handler;
    const InlineRoutes inline_routes;  // empty: every handler runs on a worker
    SessionStore* const sessions;  // null when the server keeps no sessions

    BodyBudget body_budget;
    BodyBudget header_budget;  // the bytes connections keep between reads (kept_bytes.h)
    WorkerPool workers;
    DescriptorReserve reserve;
    EventLog log;

    std::atomic<bool> stopping{false};
    // Client connections open, from accept to close.
    std::atomic<size_t> live_connections{0};
    // Handlers handed to a worker and not yet returned.
    std::atomic<size_t> handlers_out{0};
};

}  // namespace zelto::http
