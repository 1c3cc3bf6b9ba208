// The HTTP server under the framework: listens on its bindings, reads each
// request whole, hands it to the command handler and writes the answer.
// Keep-alive, HTTP/1.0 and 1.1, sessions kept per server (one server per
// listening endpoint).
//
// Layers, each knowing only those beneath it: the server (this file) owns its
// I/O threads (io_thread.h) and the core it lends them (server_core.h: the
// settings, the handler, the worker pool, the body budget); an I/O thread
// owns its connections (connection.h); a connection owns its request, its
// answer and the outbox that answer waits in (outbox.h).
//
// Threads, bounded whatever the clients do:
//  - io_threads I/O threads (fixed) wait on every socket at once, read
//    requests as their bytes come and write answers as the sockets take them,
//    never waiting on one socket; a connection waiting for its client holds
//    no thread. Requests whose handler the code declares never to block
//    (SetInlineRoutes: static files, fixed texts) are answered there too;
//  - at most max_workers workers run the handlers, many at once; handlers may
//    block (database calls, named locks) but never wait for a client: their
//    answer (text, an open file, a stream) is queued and written by the I/O
//    thread. Workers start as requests need them and end after
//    worker_idle_time without work (worker_pool.h);
//  - one housekeeping thread (worker growth, the session sweep, the log's
//    windows, SetHousekeeping's work).
// A client that does not read holds one unsent answer and no thread; a client
// that sends or reads too slowly is cut off by the deadlines below (and the
// log says who and why, rate-limited).
//
// What it refuses before any handler runs (and then closes the connection):
//  400  malformed request line or header, folded header lines, an HTTP/1.1
//       request without "Host" or with two, "Content-Length" together with
//       "Transfer-Encoding", conflicting or repeated "Content-Length", a
//       "Transfer-Encoding" whose last coding is not "chunked", a path with
//       malformed percent-encoding or a NUL byte
//  413  a body larger than max_body_bytes (refused before it is read)
//  431  more header lines than max_header_lines or a header larger than max_header_bytes;
//       chunk extensions and trailers count against the same limits (request_reader.h)
//  501  a transfer coding other than "chunked"
//  503  a connection beyond max_connections, or past the process's descriptor
//       limit (turned away at once rather than left waiting); a body that would
//       take the bodies held at once past max_total_body_bytes; an unfinished
//       header that would take the bytes kept between reads past
//       max_total_header_bytes (logged)
//  505  an HTTP version other than 1.0 and 1.1
// A client that stays silent past the time-outs, or sends or reads slower
// than the least rates, is disconnected without answer.
//
// Stopping is bounded: requests in flight get stop_grace to finish, then the
// connections left are closed, and handlers still running after
// stop_abandon_after more are abandoned with a log line.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "web/http/connection_context.h"
#include "web/http/ip_address.h"
#include "web/http/request.h"
#include "web/http/response.h"
#include "web/http/server_settings.h"
#include "web/http/session_store.h"

namespace zelto::http {

class HttpServer {
public:
    using CommandHandler = http::CommandHandler;
    // Where the server's own lines go (see EventLog); WriteLog unless set.
    using LogSink = std::function<void(std::string_view line)>;

    HttpServer();
    ~HttpServer();  // deactivates
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Settings are read at Activate (and by connections they start); change them
    // only while the server is not active.
    ServerSettings& settings() { return settings_; }
    const ServerSettings& settings() const { return settings_; }

    // Bindings, like settings, change only while the server is not active.
    void ClearBindings();
    void AddBinding(std::string host, uint16_t port);
    const std::vector<Binding>& bindings() const { return bindings_; }

    // Called for every request (all methods), on a worker thread, many at once
    // (or on its I/O thread, for the requests of SetInlineRoutes).
    // Exceptions that escape it are swallowed; the answer then goes out as it stands.
    void SetCommandHandler(CommandHandler handler) { handler_ = std::move(handler); }
    // The requests whose handler never blocks (connection_context.h): their
    // I/O thread answers them itself, saving two thread switches. A handler
    // declared so that blocks after all holds up every connection of its
    // thread. Before Activate.
    void SetInlineRoutes(InlineRoutes routes) { inline_routes_ = std::move(routes); }
    // Before Activate. The sink must not throw.
    void SetLog(LogSink log) { log_ = std::move(log); }
    // Work of the layers above run with the server's housekeeping, every
    // session_sweep_interval on its housekeeping thread (never an I/O thread,
    // never a worker), after the session sweep: it may block briefly (closing
    // idle database sessions), holding back the worker growth meanwhile. A
    // failure it throws is logged. Before Activate.
    void SetHousekeeping(std::function<void()> work) { housekeeping_ = std::move(work); }

    // Starts listening on every binding. Throws std::system_error when a binding
    // fails (address in use, not on this machine); nothing stays bound then.
    void Activate();
    // Stops listening and reads no more requests; waits up to stop_grace for
    // the requests in flight and their answers, then closes the connections
    // left and waits up to stop_abandon_after for handlers still running.
    // Handlers that have not returned by then are abandoned with a log line:
    // what they use is left allocated, and the process is expected to exit.
    // Never call it from a handler.
    void Deactivate();
    bool active() const { return active_; }

    // The port bound for binding `index` while active (useful with port 0).
    uint16_t bound_port(size_t index = 0) const;

    // The sessions of this server (its listening endpoint).
    SessionStore& sessions() { return *sessions_; }
    // Client connections open at this moment.
    size_t connection_count() const;
    // The memory the connections keep between reads at this moment
    // (unfinished headers), as counted against max_total_header_bytes.
    uint64_t header_bytes_held() const;
    // Worker threads alive at this moment (running a handler or idle), and of
    // them the idle ones.
    size_t worker_count() const;
    size_t idle_worker_count() const;
    // The I/O threads of the active server.
    size_t io_thread_count() const;

private:
    struct Impl;

    ServerSettings settings_;
    std::vector<Binding> bindings_;
    CommandHandler handler_;
    InlineRoutes inline_routes_;
    LogSink log_;
    std::function<void()> housekeeping_;
    std::unique_ptr<SessionStore> sessions_;
    std::unique_ptr<Impl> impl_;
    bool active_ = false;
};

}  // namespace zelto::http
