// The HTTP server under the framework: listens on its bindings, runs one thread
// per listening socket and one per client connection, reads each request whole,
// hands it to the command handler and writes the answer. Keep-alive, HTTP/1.0
// and 1.1, sessions kept per server (one server per listening endpoint).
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

struct sockaddr;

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

    // Stack of each connection thread (virtual; pages are committed as used).
    // Handlers run on it, so it matches the usual 8 MiB of a thread.
    size_t thread_stack_bytes = 8u << 20;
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

    // Called on the connection's thread for every request (all methods).
    // Exceptions that escape it are swallowed; the answer then goes out as it stands.
    void SetCommandHandler(CommandHandler handler) { handler_ = std::move(handler); }

    // Starts listening on every binding. Throws std::system_error when a binding
    // fails (address in use, not on this machine); nothing stays bound then.
    void Activate();
    // Stops listening, closes every client connection and waits until every
    // connection thread has finished its handler. Never call it from a handler.
    void Deactivate();
    bool active() const { return active_; }

    // The port bound for binding `index` while active (useful with port 0).
    uint16_t bound_port(size_t index = 0) const;

    // The sessions of this server (its listening endpoint).
    SessionStore& sessions() { return *sessions_; }
    // Client connections open at this moment.
    size_t connection_count() const;

private:
    struct Impl;
    friend class Connection;

    void ListenLoop(size_t index);
    void SweepLoop();
    void StartConnection(size_t index, int fd, const sockaddr* remote_address);
    // Unregisters and frees a connection that has ended.
    void ConnectionClosed(Connection* connection);
    // A thread whose connection ended: the next connection handed over to it, or
    // nullptr when none came within the linger time (or the server stops).
    Connection* NextConnectionForSpareThread();
    void ThreadEnded();

    ServerSettings settings_;
    std::vector<Binding> bindings_;
    CommandHandler handler_;
    std::unique_ptr<SessionStore> sessions_;
    std::unique_ptr<Impl> impl_;
    bool active_ = false;
};

}  // namespace zelto::http
