// Listening sockets and turning clients away. Internal to the server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string_view>
#include <vector>

#include "web/http/ip_address.h"

namespace zelto::http {

struct Binding;

// The sockets listening for one binding: one per I/O thread, all on the same
// address and port (SO_REUSEPORT), so that the kernel spreads new connections
// among the threads and no thread hands a connection to another.
struct ListenGroup {
    std::vector<int> fds;
    uint16_t port = 0;
    // The local address every connection of the group has, unless the binding
    // is a wildcard (then each connection asks its own socket).
    bool wildcard = true;
    IpAddress local_ip;
};

// Opens `count` non-blocking listening sockets on the binding's address
// (empty host = every IPv4 address, a host with ":" is IPv6, other texts are
// IPv4 literals or names). Port 0 takes a free port, the same for the whole
// group. Throws std::system_error when the address is taken (by any socket,
// including one of another server that shares ports the same way), is not on
// this machine, or is unknown; nothing stays bound then.
//
// Options the accepted sockets inherit (TCP_NODELAY) are set here, once.
ListenGroup OpenListenGroup(const Binding& binding, size_t count);

// Answers a client the server will not serve with 503, and closes it.
void TurnAway(int fd);

// One descriptor held in reserve for the listeners of a server. Out of
// descriptors, a waiting client cannot even be accepted to be told so: it
// would stay in the listen queue until some connection ends, however long
// that takes. The reserve makes room for that one accept; the client is
// turned away at once and the reserve taken back.
//
// The listeners of the server accept under Accepting(), so that none of them
// takes the number the reserve frees for a moment.
class DescriptorReserve {
public:
    enum class Outcome {
        kTurnedAway,
        kNoneWaiting,  // the limit was reached, but no client waits
        kFailed,       // no room even so: pause before trying again
    };

    DescriptorReserve();
    ~DescriptorReserve();
    DescriptorReserve(const DescriptorReserve&) = delete;
    DescriptorReserve& operator=(const DescriptorReserve&) = delete;

    std::shared_lock<std::shared_mutex> Accepting() { return std::shared_lock(mutex_); }
    // Accepts one client of `listen_fd` in the reserve's place and turns it
    // away. Fails when the number freed was taken elsewhere in the process
    // first, or no reserve could be had.
    Outcome TurnAwayOne(int listen_fd);

private:
    std::shared_mutex mutex_;
    int fd_ = -1;
};

}  // namespace zelto::http
