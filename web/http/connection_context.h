// What a handler knows of the connection that carries its request, and the
// shape of the handler itself. The server names itself here only as the
// owner handlers may ask for (sessions, counts); the layers beneath the
// server hand the reference through without using it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "web/http/ip_address.h"
#include "web/http/server_settings.h"

namespace zelto::http {

class HttpServer;
class Request;
class Response;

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

// Called for every request (all methods): on a worker thread, many at once,
// or on its I/O thread for the requests InlineRoutes declares.
using CommandHandler = std::function<void(ConnectionContext&, Request&, Response&)>;
// Whether the handler never blocks on a request: it answers with code that
// waits on nothing (a static file written from its open descriptor, a fixed
// text, an error page) and is then run on the I/O thread that read the
// request. Declared by the code, never learnt; everything else runs on a
// worker. Called on the I/O thread for every request; it must be quick and
// must not throw.
using InlineRoutes = std::function<bool(const ConnectionContext&, const Request&)>;

}  // namespace zelto::http
