// One client connection on its own thread: reads requests, runs the command
// handler, writes answers, until the client leaves, a time-out passes, a request
// is refused, or the server stops. Internal to the server.
#pragma once

#include <chrono>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "web/http/request.h"
#include "web/http/request_reader.h"
#include "web/http/response.h"
#include "web/http/server.h"

namespace zelto::http {

class Connection final : public ResponseSink {
public:
    Connection(HttpServer& server, const Binding& binding, int fd, const IpAddress& local, uint16_t local_port,
               const IpAddress& remote, uint16_t remote_port);
    ~Connection() override;  // closes the socket
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The thread's entry: runs the connection, then unregisters and frees it.
    static void* ThreadMain(void* connection);
    void Run();
    HttpServer& server() const { return server_; }
    void set_registry_slot(std::list<int>::iterator slot) { registry_slot_ = slot; }
    std::list<int>::iterator registry_slot() const { return registry_slot_; }

    void SendHead(Response& response) override;
    void SendBody(std::string_view bytes) override;
    void SendFile(int fd, uint64_t size) override;
    void SendHeadAndFile(Response& response, int fd, uint64_t size) override;

private:
    enum class ReadResult { kData, kClosed };

    // Reads the next request whole; false when the connection is to end.
    bool ReadRequest(bool first);
    // Waits up to timeout_ms (-1: the socket's idle time-out) and reads what came.
    ReadResult ReadMore(int timeout_ms);
    void Dispatch();
    void WriteAnswer();
    void AppendHead(const Response& response, bool with_length, uint64_t length);
    void SendAll(std::string_view first, std::string_view second = {});
    void SendRefusal(int status);
    void CloseGently();
    bool StatusHasBody(int status) const { return status >= 200 && status != 204 && status != 304; }

    HttpServer& server_;
    const ServerSettings& settings_;
    int fd_;
    ConnectionContext context_;
    RequestReader reader_;
    Request request_;
    Response response_;
    std::string in_;  // received bytes; [in_begin_, in_end_) not consumed yet
    size_t in_begin_ = 0;
    size_t in_end_ = 0;
    std::string out_;      // the head (and small bodies) of the answer being written
    std::string scratch_;  // encoded content and stream bytes
    std::list<int>::iterator registry_slot_;
    std::chrono::steady_clock::time_point start_;
    bool head_request_ = false;
    bool closing_ = false;
    bool broken_ = false;  // a write failed: nothing more goes out
};

}  // namespace zelto::http
