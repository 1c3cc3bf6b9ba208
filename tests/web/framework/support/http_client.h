// A small HTTP/1.1 client for the framework tests: sends raw requests over a
// kept-alive connection and parses each answer into its status line, its
// headers in order and its body, byte for byte.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto::web::test {

struct HttpAnswer {
    std::string status_line;  // "HTTP/1.1 404 Not Found"
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the first header of that name (ASCII case ignored), empty when absent.
    std::string Header(std::string_view name) const;
    size_t HeaderCount(std::string_view name) const;
    bool HasHeader(std::string_view name) const { return HeaderCount(name) > 0; }
    // The names of the headers in order.
    std::vector<std::string> HeaderNames() const;
};

class HttpClient {
public:
    // host: IPv4 or IPv6 literal; source: a local address to bind first ("127.0.0.2").
    HttpClient(const std::string& host, uint16_t port, const std::string& source = "");
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    void Send(std::string_view bytes);
    // Reads one answer (a body of its Content-Length; none for 304/204 or when
    // head_only). status 0 when the connection ended before a whole answer.
    HttpAnswer Read(bool head_only = false);
    // Sends "METHOD path HTTP/1.1" with Host and the given header lines
    // ("Name: value\r\n" each) and body, and reads the answer.
    HttpAnswer Call(std::string_view method, std::string_view path, std::string_view headers = "",
                    std::string_view body = "");
    // True when the server closes the connection within the time-out.
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    bool Fill();

    int fd_ = -1;
    std::string host_;
    std::string pending_;
};

// One call on a fresh connection.
HttpAnswer Fetch(uint16_t port, std::string_view method, std::string_view path, std::string_view headers = "",
                 std::string_view body = "");

}  // namespace zelto::web::test
