// The HTTP platform's objects as the framework names them.
#pragma once

namespace zelto::http {
class Request;
class Response;
class ConnectionContext;
class HttpServer;
class FixedHeaders;
}  // namespace zelto::http

namespace zelto::web {
using Request = http::Request;
using Response = http::Response;
// Header lines fixed by the program, built once.
using FixedResponseHeaders = http::FixedHeaders;
// The connection's context (local binding, client address, the HTTP server of the connector).
using TServerContext = http::ConnectionContext;
}  // namespace zelto::web
