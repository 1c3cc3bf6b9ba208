// The HTTP server under the framework: listens on its bindings, reads each
// request whole, hands it to the command handler and writes the answer.
// Keep-alive, HTTP/1.0 and 1.1, sessions kept per server (one server per
// listening endpoint).
//
// Threads: a few I/O threads wait on every socket at once and read requests
// as their bytes come, so a connection waiting for its client holds no
// thread. A request read whole runs its handler on a worker thread, many at
// once; handlers may block (database calls, named locks) and may write their
// answer themselves (Response::WriteHeader and the like), blocking their worker
// while the client reads. Workers start as requests need them, up to
// max_workers, and end after worker_idle_time without work. Requests of a
// route that has proved quick (static files, short texts) are answered on the
// I/O thread itself, which saves the hand-over; should such a handler block
// after all, another thread takes the I/O thread's other connections over
// within milliseconds (io_thread.h, worker_pool.h, quick_routes.h).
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
//       take the bodies held at once past max_total_body_bytes
//  505  an HTTP version other than 1.0 and 1.1
// A client that stays silent past the time-outs is disconnected without answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "web/http/ip_address.h"
#include "web/http/request.h"
#include "web/http/response.h"
#include "web/http/session_store.h"

namespace zelto::http {

class Connection;
class HttpServer;

struct ServerSettings {
    // A connection serves further requests unless the client asks to close it.
    bool keep_alive = true;
    // HTTP sessions (cookie "IDHTTPSESSIONID"); created only by StartSession.
    bool sessions = true;
    std::chrono::milliseconds session_timeout{600000};
    std::chrono::milliseconds session_sweep_interval{1000};

    size_t max_header_lines = 1024;
    size_t max_header_bytes = 64 * 1024;       // request line and header lines together
    uint64_t max_body_bytes = 64ull << 20;
    // The memory request bodies may hold at once across the server: a body of
    // known length counts whole from its header on, a chunked one as it grows,
    // each until its handler returns.
    uint64_t max_total_body_bytes = 256ull << 20;
    size_t max_connections = 10000;

    // For the whole header of a request, from its first byte (from the
    // connection's start for the first request).
    std::chrono::milliseconds header_timeout{30000};
    // For each read of a body.
    std::chrono::milliseconds body_read_timeout{30000};
    // Between two requests of a kept-alive connection.
    std::chrono::milliseconds idle_timeout{60000};
    // For each write of an answer to a client that does not read.
    std::chrono::milliseconds send_timeout{60000};
    // How long stopping waits for requests in flight before it cuts them off.
    std::chrono::milliseconds stop_grace{30000};

    // Stack of each worker thread (virtual; pages are committed as used).
    // Handlers run on it, so it matches the usual 8 MiB of a thread.
    size_t thread_stack_bytes = 8u << 20;
    // Threads that wait on the sockets; 0 = one per CPU the process may use, at most 4.
    size_t io_threads = 0;
    // The most worker threads (handlers running or waiting at once). A
    // handler that blocks makes room for another worker rather than holding
    // the requests behind it.
    size_t max_workers = 256;
    // A worker without a request for this long ends.
    std::chrono::milliseconds worker_idle_time{30000};
};

struct Binding {
    // An IP address literal or a host name; empty = every IPv4 address; an
    // address containing ":" is IPv6.
    std::string host;
    uint16_t port = 0;
};

// What a handler knows of the connection that carries its request.
class ConnectionContext {
public:
    ConnectionContext(HttpServer& server, const Binding& binding, const IpAddress& local, uint16_t local_port,
                      const IpAddress& remote, uint16_t remote_port);

    HttpServer& server() const { return server_; }
    // The listening endpoint's binding as configured (host may be empty).
    const std::string& binding_host() const { return binding_.host; }
    uint16_t binding_port() const { return binding_.port; }
    const IpAddress& local_ip() const { return local_ip_; }
    const std::string& local_address() const { return local_address_; }
    uint16_t local_port() const { return local_port_; }
    const IpAddress& remote_ip() const { return remote_ip_; }
    const std::string& remote_address() const { return remote_address_; }
    uint16_t remote_port() const { return remote_port_; }

private:
    HttpServer& server_;
    const Binding& binding_;
    IpAddress local_ip_;
    std::string local_address_;
    uint16_t local_port_;
    IpAddress remote_ip_;
    std::string remote_address_;
    uint16_t remote_port_;
};

class HttpServer {
public:
    using CommandHandler = std::function<void(ConnectionContext&, Request&, Response&)>;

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

    // Called for every request (all methods), on a worker or an I/O thread,
    // many at once.
    // Exceptions that escape it are swallowed; the answer then goes out as it stands.
    void SetCommandHandler(CommandHandler handler) { handler_ = std::move(handler); }

    // Starts listening on every binding. Throws std::system_error when a binding
    // fails (address in use, not on this machine); nothing stays bound then.
    void Activate();
    // Stops listening, closes every client connection and waits until every
    // handler has returned. Never call it from a handler.
    void Deactivate();
    bool active() const { return active_; }

    // The port bound for binding `index` while active (useful with port 0).
    uint16_t bound_port(size_t index = 0) const;

    // The sessions of this server (its listening endpoint).
    SessionStore& sessions() { return *sessions_; }
    // Client connections open at this moment.
    size_t connection_count() const;
    // Worker threads alive at this moment (running a handler or idle), and of
    // them the idle ones.
    size_t worker_count() const;
    size_t idle_worker_count() const;
    // The I/O threads of the active server.
    size_t io_thread_count() const;

private:
    struct Impl;
    friend class Connection;
    friend class IoThread;

    void SweepSessions();

    ServerSettings settings_;
    std::vector<Binding> bindings_;
    CommandHandler handler_;
    std::unique_ptr<SessionStore> sessions_;
    std::unique_ptr<Impl> impl_;
    bool active_ = false;
};

}  // namespace zelto::http
