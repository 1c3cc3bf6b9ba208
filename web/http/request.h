// One HTTP request as the handler sees it. The server reads the whole request
// (header and body) before the handler runs; every view handed out stays valid
// until the handler returns.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/http/ip_address.h"
#include "web/http/parameters.h"

namespace zelto::http {

class SessionStore;

// Name of the cookie that carries the HTTP session id.
inline constexpr std::string_view kSessionCookieName = "IDHTTPSESSIONID";

struct HeaderField {
    std::string_view name;
    std::string_view value;
};

class Request {
public:
    Request();
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // --- What handlers read -------------------------------------------------
    // The method text as sent ("GET", "POST", "get" stays "get").
    std::string_view method() const { return method_; }
    // The request target as sent ("/zelto/core/x%20y?a=1").
    std::string_view target() const { return target_; }
    // The path, percent-decoded (UTF-8; bytes that are no valid UTF-8 read as
    // Latin-1), without the query string.
    const std::string& path() const { return path_; }
    // The query string as sent, without "?"; empty when none.
    std::string_view query() const { return query_; }
    // 10 for HTTP/1.0, 11 for HTTP/1.1.
    int version() const { return version_; }

    // Header lines in the order received, names and values as sent (values trimmed).
    const std::vector<HeaderField>& headers() const;
    // The value of the first header of that name (ASCII case ignored); empty when none.
    std::string_view header(std::string_view name) const;
    bool has_header(std::string_view name) const;
    // The "Content-Type" text as sent ("multipart/form-data; boundary=x"), empty when none.
    std::string_view content_type() const { return header("Content-Type"); }
    // The media type of "Content-Type" without parameters ("multipart/form-data").
    std::string_view media_type() const;
    // The "Accept" text, empty when absent.
    std::string_view accept() const { return header("Accept"); }
    // The value of a cookie of the "Cookie" headers; empty when absent.
    std::string_view cookie(std::string_view name) const;

    // Query and form parameters (then path placeholders, which the framework adds).
    Parameters& params() { return params_; }
    const Parameters& params() const { return params_; }
    // Shorthand for params().Get(name).
    std::string param(std::string_view name) const { return params_.Get(name); }
    // A parameter of the query string alone (form fields and path placeholders
    // play no part); the first of that name, case ignored; empty when missing.
    std::string query_param(std::string_view name) const;

    // The body bytes, read whole (chunked bodies already decoded).
    const std::string& body() const { return body_; }
    // The body as a stream from its first byte; the stream views the request's
    // bytes and must not outlive the request.
    std::unique_ptr<std::istream> OpenBody() const;
    // Hands the body bytes over without copying them, for a handler that reads
    // its body once (a JSON body is parsed from the text it becomes); body() is
    // empty afterwards.
    std::string TakeBody() { return std::move(body_); }

    const IpAddress& remote_ip() const { return remote_ip_; }
    const std::string& remote_address() const { return remote_address_; }
    uint16_t remote_port() const { return remote_port_; }
    const std::string& local_address() const { return local_address_; }
    uint16_t local_port() const { return local_port_; }

    // The session cookie value as sent (empty when none) and the id of the live
    // session this request belongs to (empty when none: no cookie, an unknown or
    // lapsed id, or an id of another client address).
    std::string_view session_cookie() const { return cookie(kSessionCookieName); }
    const std::string& session_id() const { return session_id_; }
    // The session store of the listening endpoint that received the request;
    // nullptr when sessions are off.
    SessionStore* session_store() const { return session_store_; }

    // True when the client keeps the connection open after this answer.
    bool client_keep_alive() const { return client_keep_alive_; }

    // --- Filling a request (the server; tests that build one by hand) -------
    // Resets everything, keeping buffers for the next request of the connection
    // (but a large body's: see ReleaseBody).
    void Reset();
    // Frees the body. A small body's buffer stays for the next request; a large
    // one's goes back at once, so an idle kept-alive connection never holds on
    // to the largest body it was ever sent.
    void ReleaseBody();
    // Sets method, target and version; splits and decodes the target into path
    // and query. False when the target or its percent-encoding is malformed.
    bool SetStartLine(std::string_view method, std::string_view target, int version);
    void AddHeader(std::string_view name, std::string_view value);
    std::string& mutable_body() { return body_; }
    void SetBody(std::string_view bytes) { body_.assign(bytes); }
    // Decodes the query string and, for "application/x-www-form-urlencoded"
    // bodies, the body into the parameters (after the ones already there).
    void DecodeParameters();
    void SetRemote(const IpAddress& ip, uint16_t port);
    void SetLocal(const IpAddress& ip, uint16_t port);
    void SetSession(SessionStore* store, std::string id);
    void set_session_id(std::string id) { session_id_ = std::move(id); }
    void set_client_keep_alive(bool on) { client_keep_alive_ = on; }

private:
    struct FieldRef {
        uint32_t name_offset, name_size, value_offset, value_size;
    };

    std::string method_;
    std::string target_;
    std::string path_;
    std::string query_;
    int version_ = 11;
    std::string header_bytes_;           // names and values of all header lines, back to back
    std::vector<FieldRef> field_refs_;
    mutable std::vector<HeaderField> fields_;  // views into header_bytes_, rebuilt when stale
    mutable bool fields_stale_ = false;
    Parameters params_;
    std::string body_;
    IpAddress remote_ip_;
    IpAddress local_ip_;
    std::string remote_address_;
    uint16_t remote_port_ = 0;
    std::string local_address_;
    uint16_t local_port_ = 0;
    SessionStore* session_store_ = nullptr;
    std::string session_id_;
    bool client_keep_alive_ = true;
};

}  // namespace zelto::http
