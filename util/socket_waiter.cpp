#include "util/socket_waiter.h"

#include <poll.h>

#include <cerrno>

namespace zelto {

namespace {

thread_local SocketWaiter* current_waiter = nullptr;

}  // namespace

SocketWaiter* CurrentSocketWaiter() noexcept { return current_waiter; }

ScopedSocketWaiter::ScopedSocketWaiter(SocketWaiter* waiter) noexcept : previous_(current_waiter) {
    current_waiter = waiter;
}

ScopedSocketWaiter::~ScopedSocketWaiter() { current_waiter = previous_; }

int PollSocket(int fd, int wait_for, unsigned timeout_ms) {
    pollfd p{fd, 0, 0};
    if (wait_for & kWaitRead) p.events |= POLLIN;
    if (wait_for & kWaitWrite) p.events |= POLLOUT;
    if (wait_for & kWaitExcept) p.events |= POLLPRI;
    int timeout = (wait_for & kWaitTimeout) ? static_cast<int>(timeout_ms) : -1;
    int n;
    do {
        n = ::poll(&p, 1, timeout);
    } while (n < 0 && errno == EINTR);
    if (n == 0) return kWaitTimeout;
    if (n < 0) return wait_for & ~kWaitTimeout;  // the caller's next call finds the failure
    int happened = 0;
    // A socket in error or hung up is "ready": the next read or write reports it.
    if (p.revents & (POLLIN | POLLERR | POLLHUP)) happened |= kWaitRead;
    if (p.revents & (POLLOUT | POLLERR | POLLHUP)) happened |= kWaitWrite;
    if (p.revents & POLLPRI) happened |= kWaitExcept;
    happened &= wait_for;
    return happened != 0 ? happened : wait_for & ~kWaitTimeout;  // POLLNVAL: the next call fails
}

}  // namespace zelto
