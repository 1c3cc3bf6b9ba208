// What a running server lends to the layers beneath it: its I/O threads and
// their connections read these, and never see the server itself. The server
// creates one when it starts and owns it; everything beneath holds a
// reference that is valid while the server is active.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <string>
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
               InlineRoutes inline_routes, SessionStore* sessions, WorkerPoolSettings pool, EventLog::Sink log_sink)
        : owner(owner),
          settings(settings),
          bindings(std::move(bindings)),
          handler(std::move(handler)),
          inline_routes(std::move(inline_routes)),
          sessions(sessions),
          body_budget(settings.max_total_body_bytes),
          header_budget(settings.max_total_header_bytes),
          log(std::move(log_sink)),
          workers(WithLogHousekeeping(std::move(pool), log)) {}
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
    // Before the workers: their housekeeping writes to it until they stop.
    EventLog log;
    WorkerPool workers;
    DescriptorReserve reserve;

    std::atomic<bool> stopping{false};
    // Client connections open, from accept to close.
    std::atomic<size_t> live_connections{0};
    // Handlers handed to a worker and not yet returned.
    std::atomic<size_t> handlers_out{0};

private:
    // The pool's chore (the server's housekeeping) also tells what the log's
    // ended window left out when no later line comes to tell it, and a
    // failure of the chore is logged rather than ending the process from the
    // housekeeping thread.
    static WorkerPoolSettings WithLogHousekeeping(WorkerPoolSettings pool, EventLog& log) {
        pool.chore = [&log, chore = std::move(pool.chore)] {
            log.CloseEndedWindow();
            if (!chore) return;
            try {
                chore();
            } catch (const std::exception& failure) {
                log.Write(std::string("HTTP server housekeeping: ") + failure.what());
            } catch (...) {
                log.Write("HTTP server housekeeping: unknown failure");
            }
        };
        return pool;
    }
};

}  // namespace zelto::http
