/*
 * Opens groups of listening sockets that share one address and port, and answers clients the
 * server will not serve with a 503 before closing them. OpenListenGroup resolves the binding,
 * binds a probe socket to learn whether the address is free and which port it gets, then opens
 * every shared socket on that port. DescriptorReserve holds one /dev/null descriptor, so that when
 * the process has no descriptors left, TurnAwayOne can free it for a single accept, turn that
 * client away and take the descriptor back.
 */
#include "web/http/listen_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "web/http/server_settings.h"

namespace zelto::http {

namespace {

// Sent as is to a client that is turned away: an empty 503 that also tells the client the
// connection ends.
constexpr std::string_view kBusyAnswer =
    "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";

// The socket address of a binding: empty host = every IPv4 address, a host with
// ":" is IPv6, other texts are IPv4 literals or names resolved to IPv4.
sockaddr_storage BindingAddress(const Binding& binding, socklen_t& length, bool& wildcard) {
    sockaddr_storage storage{};
    wildcard = false;
    if (binding.host.find(':') != std::string::npos) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(binding.port);
        std::string host = binding.host;
        // Brackets around a literal are stripped, so "[::1]" and "::1" give the same address; "[]"
        // is kept whole and fails to parse.
        if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) != 1) {
            throw std::system_error(EINVAL, std::generic_category(), "not an IPv6 address: " + binding.host);
        }
        wildcard = IN6_IS_ADDR_UNSPECIFIED(&v6->sin6_addr);
        length = sizeof(sockaddr_in6);
        return storage;
    }
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(binding.port);
    length = sizeof(sockaddr_in);
    if (binding.host.empty()) {
        v4->sin_addr.s_addr = htonl(INADDR_ANY);
    } else if (inet_pton(AF_INET, binding.host.c_str(), &v4->sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // A name is resolved to IPv4 only, and only the first result is used.
        if (getaddrinfo(binding.host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
            throw std::system_error(EADDRNOTAVAIL, std::generic_category(), "unknown host: " + binding.host);
        }
        v4->sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    wildcard = v4->sin_addr.s_addr == htonl(INADDR_ANY);
    return storage;
}

[[noreturn]] void ThrowCannotListen(int error, const Binding& binding) {
    throw std::system_error(error, std::generic_category(),
                            "cannot listen on [" + binding.host + "]:" + std::to_string(binding.port));
}

int BoundSocket(const sockaddr_storage& address, socklen_t length, bool share_port, int& error) {
    int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (share_port) ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    // IPV6_V6ONLY keeps an IPv6 socket to IPv6, so binding "::" does not also take IPv4
    // connections on the port.
    if (address.ss_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

ListenGroup OpenListenGroup(const Binding& binding, size_t count) {
    socklen_t length = 0;
    ListenGroup group;
    sockaddr_storage address = BindingAddress(binding, length, group.wildcard);
    // Sockets that share a port let in any later one that asks to share it:
    // a first socket that does not ask finds out whether the address is
    // already taken (and which port 0 stands for), then makes way.
    int error = 0;
    // The probe binds without SO_REUSEPORT, so it fails if any socket already holds the address,
    // sharing ones included. With port 0 it gets a free port, for example 41234, which is read
    // back and written into `address`, so every socket of the group binds 41234.
    int probe = BoundSocket(address, length, false, error);
    if (probe < 0) ThrowCannotListen(error, binding);
    sockaddr_storage local{};
    socklen_t local_length = sizeof local;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &local_length);
    // local_ip is the address the probe was bound to; for a wildcard binding this is the
    // unspecified address.
    group.local_ip = IpAddress::FromSockaddr(reinterpret_cast<sockaddr*>(&local), &group.port);
    ::close(probe);
    if (address.ss_family == AF_INET6) {
        reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = htons(group.port);
    } else {
        reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(group.port);
    }
    for (size_t i = 0; i < count; ++i) {
        int fd = BoundSocket(address, length, true, error);
        // A failed bind or listen closes every socket of the group opened so far before throwing,
        // so none of them stays bound.
        if (fd >= 0 && ::listen(fd, SOMAXCONN) != 0) {
            error = errno;
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) {
            for (int open : group.fds) ::close(open);
            ThrowCannotListen(error, binding);
        }
        // Accepted sockets inherit it: small answers go out without delay.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        group.fds.push_back(fd);
    }
    return group;
}

// What the client already sent is read first: closing over unread bytes resets
// the connection, and a reset can take the answer with it.
void TurnAway(int fd) {
    ::send(fd, kBusyAnswer.data(), kBusyAnswer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    // At most 16 non-blocking reads of 4 KiB, 64 KiB in all, are drained; the loop ends early once
    // recv reports that the peer closed or that nothing is waiting. MSG_NOSIGNAL on the send keeps
    // a gone peer from raising SIGPIPE.
    char sink[4096];
    for (int i = 0; i < 16 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(fd);
}

namespace {

int OpenReserveDescriptor() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

}  // namespace

DescriptorReserve::DescriptorReserve() : fd_(OpenReserveDescriptor()) {}

DescriptorReserve::~DescriptorReserve() {
    if (fd_ >= 0) ::close(fd_);
}

// The exclusive lock keeps listeners that hold Accepting() from accepting while the reserve's
// number is free, so that the accept4 here can take it.
DescriptorReserve::Outcome DescriptorReserve::TurnAwayOne(int listen_fd) {
    std::lock_guard lock(mutex_);
    // A reserve that could not be reopened on the last call is tried again here.
    if (fd_ < 0) fd_ = OpenReserveDescriptor();
    if (fd_ < 0) return Outcome::kFailed;
    ::close(fd_);
    // Accepted without SOCK_NONBLOCK; TurnAway's send and recv pass MSG_DONTWAIT, so neither waits
    // on the client.
    int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    // errno is saved here because TurnAway and the reopening of the reserve can change it.
    int error = errno;
    if (fd >= 0) TurnAway(fd);
    fd_ = OpenReserveDescriptor();
    if (fd >= 0) return Outcome::kTurnedAway;
    if (error == EAGAIN || error == EWOULDBLOCK) return Outcome::kNoneWaiting;
    // EMFILE or ENFILE means the freed number went elsewhere in the process. Any other accept
    // error is reported as kTurnedAway, so the caller goes on accepting rather than pausing.
    return error == EMFILE || error == ENFILE ? Outcome::kFailed : Outcome::kTurnedAway;
}

}  // namespace zelto::http
