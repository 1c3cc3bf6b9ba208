// Who waits while a statement waits on the database server.
//
// On a worker thread nobody is named: the client library's calls block in
// poll, as they always have. A handler that only ever waits on the database
// may instead run on an I/O thread, as a fiber its reactor resumes
// (web/http/reactor_fiber.h). The fiber's runner names a waiter for the
// thread each time it resumes the fiber and takes it away when the fiber
// gives the thread back; while one is named, the calls of this layer take
// the client's non-blocking forms and hand every wait to it, and the thread
// serves its other connections meanwhile.
//
// What a waiter may not do is block the thread itself: no lease that waits
// for a session to come free in a condition variable, no mutex held across a
// wait. The layer's calls look at CurrentSessionWaiter() each time, never
// keep it across a call that may wait.
#pragma once

#include <chrono>

namespace zelto {

class SessionWaiter {
public:
    // Returns once the socket `fd` is ready for what `wait_for` asks
    // (MYSQL_WAIT_READ, MYSQL_WAIT_WRITE, MYSQL_WAIT_EXCEPT) or, when it holds
    // MYSQL_WAIT_TIMEOUT, once `timeout_ms` have passed. Returns the bits that
    // happened (MYSQL_WAIT_TIMEOUT when the time ran out), as the client's
    // *_cont calls take them.
    //
    // To give up on the statement (its fiber is cancelled), return
    // MYSQL_WAIT_TIMEOUT even when no time-out was asked for: the call then
    // fails as a lost connection (DatabaseError) and its session is closed.
    // An exception thrown here ends the call the same way before it goes on.
    virtual int WaitForSocket(int fd, int wait_for, unsigned timeout_ms) = 0;
    // Lets the thread do other work for about `pause`: a lease that found
    // every session taken looks again after it.
    virtual void Pause(std::chrono::milliseconds pause) = 0;

protected:
    ~SessionWaiter() = default;
};

// The waiter named for the calling thread, or null.
SessionWaiter* CurrentSessionWaiter() noexcept;

// Names `waiter` (null: none) for the calling thread until the scope ends,
// then names again the one before.
class ScopedSessionWaiter {
public:
    explicit ScopedSessionWaiter(SessionWaiter* waiter) noexcept;
    ~ScopedSessionWaiter();
    ScopedSessionWaiter(const ScopedSessionWaiter&) = delete;
    ScopedSessionWaiter& operator=(const ScopedSessionWaiter&) = delete;

private:
    SessionWaiter* previous_;
};

}  // namespace zelto
