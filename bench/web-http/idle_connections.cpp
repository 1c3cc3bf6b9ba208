// Holds idle kept-alive connections to a server, for run.sh to read what they
// cost the server (resident memory, threads) while they are idle; or
// connections that each hold an unfinished request header, for
// request_memory.sh.
//
//   idle_connections PORT COUNT PATH [HEADER_BYTES]
//
// Opens COUNT connections to 127.0.0.1:PORT one after another, sends one
// "GET PATH" on each and reads its answer whole, prints "ready COUNT" (or
// "failed N: why"), then keeps them open until its standard input closes.
// With HEADER_BYTES each sends instead the first HEADER_BYTES of a request
// whose header never ends (one long field), reads nothing, and a second
// after the last prints "ready COUNT kept K refused R": R the connections
// the server answered (503) or closed meanwhile.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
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

namespace {

// Reads one answer: the head, then a body of its Content-Length.
bool ReadAnswer(int fd) {
    std::string bytes;
    char chunk[4096];
    size_t head_end = std::string::npos;
    size_t need = 0;
    for (;;) {
        if (head_end == std::string::npos) {
            head_end = bytes.find("\r\n\r\n");
            if (head_end != std::string::npos) {
                size_t length = 0;
                size_t at = bytes.find("Content-Length: ");
                if (at != std::string::npos && at < head_end) length = std::strtoul(bytes.c_str() + at + 16, nullptr, 10);
                need = head_end + 4 + length;
            }
        }
        if (head_end != std::string::npos && bytes.size() >= need) return bytes.compare(0, 12, "HTTP/1.1 200") == 0;
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        bytes.append(chunk, static_cast<size_t>(n));
    }
}

// The start of a request of `bytes` whose header never ends.
std::string UnfinishedHeader(const std::string& path, size_t bytes) {
    std::string start = "GET " + path + " HTTP/1.1\r\nHost: bench\r\nX-Pad: ";
    if (bytes > start.size()) start.append(bytes - start.size(), 'p');
    return start;
}

// How many of the connections the server has answered or closed.
int Refused(const std::vector<int>& connections) {
    std::vector<pollfd> polled;
    for (int fd : connections) polled.push_back({fd, POLLIN, 0});
    ::poll(polled.data(), polled.size(), 0);
    int refused = 0;
    for (const pollfd& p : polled) refused += (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return refused;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s PORT COUNT PATH [HEADER_BYTES]\n", argv[0]);
        return 2;
    }
    int port = std::atoi(argv[1]);
    int count = std::atoi(argv[2]);
    const bool unfinished = argc == 5;
    std::string request = unfinished ? UnfinishedHeader(argv[3], std::strtoul(argv[4], nullptr, 10))
                                     : std::string("GET ") + argv[3] + " HTTP/1.1\r\nHost: bench\r\n\r\n";
    zelto::bench::RaiseOpenFileLimit();
    sockaddr_in address = zelto::bench::LoopbackAddress(port);
    std::vector<int> connections;
    for (int i = 0; i < count; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::printf("failed %d: %s\n", i, std::strerror(errno));
            return 1;
        }
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()) ||
            (!unfinished && !ReadAnswer(fd))) {
            std::printf("failed %d: no answer\n", i);
            return 1;
        }
        connections.push_back(fd);
    }
    if (unfinished) {
        ::sleep(1);
        int refused = Refused(connections);
        std::printf("ready %d kept %d refused %d\n", count, count - refused, refused);
    } else {
        std::printf("ready %d\n", count);
    }
    std::fflush(stdout);
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
    for (int fd : connections) ::close(fd);
    return 0;
}
