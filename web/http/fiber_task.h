// A handler run on its I/O thread as a fiber, and the thread's waiter that
// turns the fiber's socket waits into waits of the reactor. Internal to the
// server.
//
// The I/O thread names its FiberWaits for its whole life
// (util/socket_waiter.h). A wait asked on a fiber registers the socket with
// the reactor (once per task: the registration is kept until the task ends,
// and the socket stays its owner's), queues one wait on it and suspends the
// fiber; the wait's completion, or its time-out, resumes it. The owner may
// close the socket meanwhile (a session lost): the registration is known by
// the socket itself, not by its number, which a new socket may take. Asked on the
// thread's own stack (a handler that was not expected to wait), the wait
// blocks in poll, as on a worker.
//
// Since a registration outlives the lease of its session, a fiber route
// gives its session back only when it no longer waits (or waits aside:
// RunAside lets every registration go first). A fiber of the same thread
// that took the session meanwhile could not register its socket.
//
// A task is owned by its fiber's run: when the fiber ends it tells its
// `done`, and it frees itself once no completion of a wait it queued is still
// to come. A task whose reactor is torn down while its fiber waits (the
// server abandoned it at stop) is never resumed.
#pragma once

#include <sys/types.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "util/socket_waiter.h"
#include "web/http/fiber.h"
#include "web/http/readiness_watch.h"
#include "web/http/worker_pool.h"

namespace zelto::http {

// A socket a task registered, and which socket it was (its inode): the
// number alone may have passed to a new one.
struct Watched {
    std::unique_ptr<ReadinessWatch> watch;
    ino_t socket = 0;
};

class FiberTask {
public:
    using Step = void (*)(void* target);

    // Runs `body(target)` on a new fiber now, until its first wait; once the
    // body has returned (maybe within this call), `done(target)` is called on
    // the thread's own stack and the task frees itself. Throws std::bad_alloc
    // when no fiber can be had (nothing has run then).
    static void Start(boost::asio::io_context& context, Step body, Step done, void* target);

    // The task whose fiber runs now, or null.
    static FiberTask* Current();

    // On the fiber: see SocketWaiter.
    int WaitForSocket(int fd, int wait_for, unsigned timeout_ms);
    void Pause(std::chrono::milliseconds pause);
    // Runs the step on `workers` while the fiber waits for its end.
    void RunAside(WorkerPool& workers, void (*step)(void*), void* argument);

private:
    FiberTask(boost::asio::io_context& context, Step body, Step done, void* target);
    ~FiberTask();

    static void Run(void* task);
    // Resumes the fiber; ends the task when the fiber has ended.
    void Continue();
    // On the fiber: gives the thread back until Wake; returns what happened.
    int Suspend();
    void Wake(int happened);
    void StartTimer(std::chrono::milliseconds after);
    static void SocketReady(void* task, const boost::system::error_code& error);
    // A queued completion has come: true when the task has ended (and is
    // freed once the last one has), so that the completion must do nothing.
    bool Settle();
    ReadinessWatch& WatchOf(int fd);
    // Ends a registration: the socket leaves the reactor, unless its owner
    // closed it already (then only the registration is forgotten).
    static void LetGo(Watched& watched);

    boost::asio::io_context& context_;
    Step body_;
    Step done_;
    void* target_;
    Fiber fiber_;
    boost::asio::steady_timer timer_;
    // The sockets waited on so far, registered until the task ends.
    std::vector<Watched> watches_;
    // Completions queued and not yet come (socket waits and timer waits,
    // cancelled ones included): the task is freed only after the last.
    unsigned completions_out_ = 0;
    bool ended_ = false;
    // The wait in progress.
    bool waiting_ = false;
    bool waiting_on_socket_ = false;
    ReadinessWatch* waiting_watch_ = nullptr;
    int asked_ = 0;
    int happened_ = 0;
    uint64_t wait_number_ = 0;
};

// The I/O thread's waiter. What a fiber hands aside runs on `workers`,
// whose threads are bounded and may block; once `stopping` is set (the pool
// takes no more jobs then) it runs in place.
class FiberWaits final : public SocketWaiter {
public:
    FiberWaits(WorkerPool& workers, const std::atomic<bool>& stopping) : workers_(workers), stopping_(stopping) {}

    int WaitForSocket(int fd, int wait_for, unsigned timeout_ms) override;
    void Pause(std::chrono::milliseconds pause) override;
    void RunAside(void (*step)(void*), void* argument) override;

private:
    WorkerPool& workers_;
    const std::atomic<bool>& stopping_;
};

}  // namespace zelto::http
