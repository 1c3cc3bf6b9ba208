// Sends large request bodies to a server at once, for request_memory.sh to
// read what they cost the server while they are parsed and stored.
//
//   body_senders PORT COUNT BYTES FILL PATH [HEADER_LINE]
//
// Opens COUNT connections to 127.0.0.1:PORT, and on each, from a thread of
// its own, sends "POST PATH" with a body of BYTES bytes of the character FILL
// (and HEADER_LINE, "Name: value", when given), then reads the answer.
// Prints one line per answer, "status S: <the start of its body>", and
// "done" once all are in.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/loopback_client.h"

namespace {

// Sends the request and reads until the server closes or the answer's
// Content-Length is in; the whole answer.
std::string Exchange(int port, const std::string& head, const std::string& body) {
    sockaddr_in address = zelto::bench::LoopbackAddress(port);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return "";
    for (const std::string* part : {&head, &body}) {
        size_t sent = 0;
        while (sent < part->size()) {
            ssize_t n = ::send(fd, part->data() + sent, part->size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
    }
    std::string answer;
    char chunk[65536];
    for (;;) {
        size_t end = answer.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t at = answer.find("Content-Length: ");
            size_t length = 0;
            if (at != std::string::npos && at < end) length = std::strtoul(answer.c_str() + at + 16, nullptr, 10);
            if (answer.size() >= end + 4 + length) break;
        }
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        answer.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return answer;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s PORT COUNT BYTES FILL PATH [HEADER_LINE]\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int count = std::atoi(argv[2]);
    const size_t bytes = std::strtoul(argv[3], nullptr, 10);
    const std::string body(bytes, argv[4][0]);
    std::string head = std::string("POST ") + argv[5] + " HTTP/1.1\r\nHost: bench\r\nContent-Length: " +
                       std::to_string(bytes) + "\r\n";
    if (argc == 7) head += std::string(argv[6]) + "\r\n";
    head += "\r\n";
    std::vector<std::string> answers(static_cast<size_t>(count));
    std::vector<std::thread> senders;
    for (int i = 0; i < count; ++i) senders.emplace_back([&, i] { answers[i] = Exchange(port, head, body); });
    for (std::thread& sender : senders) sender.join();
    for (const std::string& answer : answers) {
        size_t end = answer.find("\r\n\r\n");
        std::string status = answer.size() > 12 ? answer.substr(9, 3) : "none";
        std::string start = end == std::string::npos ? "" : answer.substr(end + 4, 120);
        std::printf("status %s: %s\n", status.c_str(), start.c_str());
    }
    std::printf("done\n");
    return 0;
}
