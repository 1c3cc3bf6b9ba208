// Clients that ask and never read, for slow_clients.sh: the load that once
// held every worker of the server in a blocking send.
//
//   non_readers PORT COUNT PIPELINED PATH
//
// Opens COUNT connections to 127.0.0.1:PORT, each with a small receive
// buffer, sends PIPELINED requests "GET PATH" on each at once, prints "ready
// COUNT" (or "failed N: why"), then holds them without reading until its
// standard input closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/loopback_client.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PORT COUNT PIPELINED PATH\n", argv[0]);
        return 2;
    }
    int port = std::atoi(argv[1]);
    int count = std::atoi(argv[2]);
    int pipelined = std::atoi(argv[3]);
    std::string request = std::string("GET ") + argv[4] + " HTTP/1.1\r\nHost: bench\r\n\r\n";
    std::string pipeline;
    for (int i = 0; i < pipelined; ++i) pipeline += request;

    zelto::bench::RaiseOpenFileLimit();
    sockaddr_in address = zelto::bench::LoopbackAddress(port);
    std::vector<int> held;
    for (int i = 0; i < count; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::printf("failed %d: %s\n", i, std::strerror(errno));
            std::fflush(stdout);
            return 1;
        }
        size_t sent = 0;
        while (sent < pipeline.size()) {
            ssize_t n = ::send(fd, pipeline.data() + sent, pipeline.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        held.push_back(fd);
    }
    std::printf("ready %d\n", count);
    std::fflush(stdout);
    char sink[256];
    while (::read(0, sink, sizeof sink) > 0) {
    }
    for (int fd : held) ::close(fd);
    return 0;
}
