// Who waits while the calling thread waits on a socket it does not serve
// itself: the database server's, say.
//
// On most threads nobody is named, and a library's calls block in poll as
// they always have. A request handler that waits on nothing but such sockets
// may instead run on an HTTP I/O thread, as a fiber its reactor resumes
// (web/http/fiber.h). The I/O thread names its waiter for its whole life;
// while one is named, the database layer's calls take the client's
// non-blocking forms and hand every wait to it, and the waiter suspends the
// fiber until the reactor sees the socket ready, serving the thread's other
// connections meanwhile.
//
// What code that may run on a fiber must never do is block the thread
// itself: no wait on a condition variable (a lease that finds every session
// taken pauses through the waiter instead), no mutex held across a wait, no
// file written in place (the log goes through RunAside).
#pragma once

#include <chrono>

namespace zelto {

// What a wait is for, and what happened (the MariaDB client's own values).
inline constexpr int kWaitRead = 1;
inline constexpr int kWaitWrite = 2;
inline constexpr int kWaitExcept = 4;
inline constexpr int kWaitTimeout = 8;

class SocketWaiter {
public:
    // Returns once the socket `fd` is ready for what `wait_for` asks
    // (kWaitRead, kWaitWrite, kWaitExcept) or, when it holds kWaitTimeout,
    // once `timeout_ms` have passed. Returns the bits that happened
    // (kWaitTimeout when the time ran out).
    virtual int WaitForSocket(int fd, int wait_for, unsigned timeout_ms) = 0;
    // Lets the thread do other work for about `pause`.
    virtual void Pause(std::chrono::milliseconds pause) = 0;
    // Runs `step(argument)`, which may wait on something that is no socket
    // (a file: a log on a network folder), without holding up the thread's
    // other work: a waiter that serves others meanwhile runs it on a thread
    // of its own and returns once it is done. What it throws is thrown here.
    virtual void RunAside(void (*step)(void*), void* argument) { step(argument); }

protected:
    ~SocketWaiter() = default;
};

// The waiter named for the calling thread, or null.
SocketWaiter* CurrentSocketWaiter() noexcept;

// Names `waiter` (null: none) for the calling thread until the scope ends,
// then names again the one before.
class ScopedSocketWaiter {
public:
    explicit ScopedSocketWaiter(SocketWaiter* waiter) noexcept;
    ~ScopedSocketWaiter();
    ScopedSocketWaiter(const ScopedSocketWaiter&) = delete;
    ScopedSocketWaiter& operator=(const ScopedSocketWaiter&) = delete;

private:
    SocketWaiter* previous_;
};

// Waits as a thread with no waiter does: poll on the socket, up to
// `timeout_ms` when `wait_for` holds kWaitTimeout. Returns the bits that
// happened, as WaitForSocket does.
int PollSocket(int fd, int wait_for, unsigned timeout_ms);

}  // namespace zelto
