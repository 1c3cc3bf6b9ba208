// A stand-in for a remote HTTP server (a platform, an update server) on
// 127.0.0.1 and a port the system picks: one connection at a time, each
// request read whole (its head and a Content-Length body) and kept, and
// answered with what the responder gives for it, "Connection: close".
// (Header only.)
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zelto::test {

// Listens from construction and serves on one background thread until destruction; the responder
// and the kept requests are shared with the test thread under mutex_.
class StandInHttpServer {
public:
    struct Request {
        std::string head, body;
        // The request target of the first line ("/path?query").
        std::string Target() const {
            // The target lies between the first and second spaces of the request line: "GET /a?b=1
            // HTTP/1.1" gives "/a?b=1".
            const size_t start = head.find(' ') + 1;
            return head.substr(start, head.find(' ', start) - start);
        }
    };
    struct Answer {
        std::string status_line;  // "HTTP/1.1 200 OK"
        std::string body;
    };
    using Responder = std::function<Answer(const Request&)>;

    explicit StandInHttpServer(Responder responder) : responder_(std::move(responder)) {
        // Binding port 0 on loopback lets the system pick a free port, which getsockname reads
        // back. The thread starts last, once listener_ and port_ are set, because Serve reads
        // them.
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 8) != 0)
            throw std::runtime_error("the stand-in server cannot listen");
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~StandInHttpServer() {
        // Shutting the listener makes the accept blocked in Serve fail, so the thread returns and
        // join ends; a connection being served is finished first.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    StandInHttpServer(const StandInHttpServer&) = delete;
    StandInHttpServer& operator=(const StandInHttpServer&) = delete;

    int Port() const { return port_; }
    void SetResponder(Responder responder) {
        std::lock_guard lock(mutex_);
        responder_ = std::move(responder);
    }
    // Returns a copy, so the test can read it while the serving thread keeps appending.
    std::vector<Request> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void Serve() {
        for (;;) {
            // A negative result, as after the destructor's shutdown, ends the thread.
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::string data;
            char buf[4096];
            size_t end = std::string::npos, length = 0;
            for (;;) {
                // The head ends at the first blank line, and only then is Content-Length looked
                // for, and only inside the head. With the head ending at 100 and a length of 5,
                // reading stops once 109 bytes have arrived.
                if (end == std::string::npos && (end = data.find("\r\n\r\n")) != std::string::npos) {
                    const size_t at = data.find("Content-Length: ");
                    // The header must be spelled exactly "Content-Length: ", with that case; 16 is
                    // the length of that text.
                    if (at != std::string::npos && at < end) length = std::stoul(data.substr(at + 16));
                }
                if (end != std::string::npos && data.size() >= end + 4 + length) break;
                ssize_t n = recv(client, buf, sizeof buf, 0);
                // A closed or failed connection ends reading with whatever has arrived.
                if (n <= 0) break;
                data.append(buf, static_cast<size_t>(n));
            }
            std::string reply;
            {
                // The request is recorded and the responder called under the lock, so SetResponder
                // never swaps it mid-call and Requests includes each request before its answer is
                // sent.
                std::lock_guard lock(mutex_);
                Request request;
                // A connection that closed before a complete head is still kept, as an empty
                // request.
                if (end != std::string::npos) request = {data.substr(0, end), data.substr(end + 4)};
                requests_.push_back(request);
                const Answer answer = responder_(request);
                reply = answer.status_line + "\r\nContent-Length: " + std::to_string(answer.body.size()) +
                        "\r\nConnection: close\r\n\r\n" + answer.body;
            }
            // send may write only part of the reply, so it loops until all is sent or a send
            // fails; MSG_NOSIGNAL keeps a client that hung up from raising SIGPIPE in the test
            // process.
            for (size_t done = 0; done < reply.size();) {
                ssize_t n = send(client, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            close(client);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    // Guards responder_ and requests_, which both the serving thread and the test thread touch.
    std::mutex mutex_;
    Responder responder_;
    std::vector<Request> requests_;
};

}  // namespace zelto::test
