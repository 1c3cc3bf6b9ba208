#include "web/http/fiber_task.h"

#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <exception>

namespace zelto::http {

namespace {

thread_local FiberTask* current_task = nullptr;

// The socket a descriptor names now (0 when it names none).
ino_t SocketOf(int fd) {
    struct stat now {};
    return ::fstat(fd, &now) == 0 ? now.st_ino : 0;
}

// A step a fiber hands to a worker, and how its end is told: the worker
// writes the event counter last and touches the job no more, so the fiber
// may free it as soon as it reads the count.
struct AsideJob {
    void (*step)(void*);
    void* argument;
    int done;
    std::exception_ptr failure;

    static void Run(void* aside) {
        auto& job = *static_cast<AsideJob*>(aside);
        try {
            job.step(job.argument);
        } catch (...) {
            job.failure = std::current_exception();
        }
        const int done = job.done;
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(done, &one, sizeof one);
    }
};

}  // namespace

FiberTask::FiberTask(boost::asio::io_context& context, Step body, Step done, void* target)
    : context_(context), body_(body), done_(done), target_(target), fiber_(&FiberTask::Run, this), timer_(context) {}

FiberTask::~FiberTask() = default;

void FiberTask::Start(boost::asio::io_context& context, Step body, Step done, void* target) {
    (new FiberTask(context, body, done, target))->Continue();
}

FiberTask* FiberTask::Current() { return current_task; }

void FiberTask::Run(void* task) {
    auto* self = static_cast<FiberTask*>(task);
    self->body_(self->target_);
}

void FiberTask::Continue() {
    FiberTask* outer = current_task;
    current_task = this;
    bool ended = fiber_.Resume();
    current_task = outer;
    if (!ended) return;
    ended_ = true;
    // The sockets are their owners' (a database session): they only leave
    // the reactor. Waits still queued (a socket's, after a time-out woke the
    // fiber; a timer's) complete as cancelled later, and the task stays
    // until the last of them has.
    for (Watched& watched : watches_) LetGo(watched);
    timer_.cancel();
    Step done = done_;
    void* target = target_;
    if (completions_out_ == 0) delete this;
    done(target);
}

bool FiberTask::Settle() {
    --completions_out_;
    if (!ended_) return false;
    if (completions_out_ == 0) delete this;
    return true;
}

void FiberTask::LetGo(Watched& watched) {
    if (SocketOf(watched.watch->fd()) == watched.socket) {
        watched.watch->Release();
    } else {
        watched.watch->Forget();
    }
}

ReadinessWatch& FiberTask::WatchOf(int fd) {
    const ino_t socket = SocketOf(fd);
    for (auto it = watches_.begin(); it != watches_.end(); ++it) {
        if (it->watch->fd() != fd) continue;
        if (it->socket == socket) return *it->watch;
        // The socket registered under this number was closed; its wait, if
        // any, completes as cancelled.
        it->watch->Forget();
        watches_.erase(it);
        break;
    }
    // Room first: a watch dropped once registered would close the owner's socket.
    watches_.reserve(watches_.size() + 1);
    watches_.push_back({std::make_unique<ReadinessWatch>(context_), socket});
    try {
        watches_.back().watch->Register(fd, /*shared=*/true);
    } catch (...) {
        watches_.pop_back();  // not registered: the socket stays open
        throw;
    }
    return *watches_.back().watch;
}

int FiberTask::WaitForSocket(int fd, int wait_for, unsigned timeout_ms) {
    const int for_socket = wait_for & (kWaitRead | kWaitWrite | kWaitExcept);
    const bool timed = (wait_for & kWaitTimeout) != 0;
    if (for_socket == 0 && !timed) return 0;  // nothing to wait for
    ++wait_number_;
    waiting_on_socket_ = for_socket != 0;
    if (waiting_on_socket_) {
        ReadinessWatch& watch = WatchOf(fd);
        // Exceptional data is not something the reactor tells apart: a read
        // wait covers it (the client's next call finds what came).
        const bool for_write = (for_socket & kWaitWrite) != 0 && (for_socket & (kWaitRead | kWaitExcept)) == 0;
        watch.Wait(for_write, &FiberTask::SocketReady, this);
        ++completions_out_;
        waiting_watch_ = &watch;
    }
    if (timed) StartTimer(std::chrono::milliseconds(timeout_ms));
    asked_ = for_socket;
    return Suspend();
}

void FiberTask::Pause(std::chrono::milliseconds pause) {
    ++wait_number_;
    waiting_on_socket_ = false;
    StartTimer(pause);
    asked_ = 0;
    Suspend();
}

void FiberTask::RunAside(WorkerPool& workers, void (*step)(void*), void* argument) {
    // No call on the sockets waited on so far is in progress, and the fiber
    // may be away for long: their registrations go now, so that another
    // fiber of this thread may take one of their sessions from the pool.
    for (Watched& watched : watches_) LetGo(watched);
    watches_.clear();
    // The worker tells its end on an event counter the fiber waits on.
    AsideJob job{step, argument, ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), nullptr};
    if (job.done < 0) return step(argument);
    try {
        workers.Submit(WorkerPool::Job{&AsideJob::Run, &job});
    } catch (...) {
        ::close(job.done);
        return step(argument);  // not queued: here after all
    }
    for (uint64_t count = 0; ::read(job.done, &count, sizeof count) != static_cast<ssize_t>(sizeof count);) {
        try {
            WaitForSocket(job.done, kWaitRead, 0);
        } catch (...) {
            PollSocket(job.done, kWaitRead, 0);  // no memory to wait as a fiber: the thread waits
        }
    }
    for (auto it = watches_.begin(); it != watches_.end(); ++it) {
        if (it->watch->fd() != job.done) continue;
        LetGo(*it);
        watches_.erase(it);
        break;
    }
    ::close(job.done);
    if (job.failure) std::rethrow_exception(job.failure);
}

void FiberTask::StartTimer(std::chrono::milliseconds after) {
    timer_.expires_after(after);
    timer_.async_wait([this, number = wait_number_](const boost::system::error_code& error) {
        if (Settle()) return;
        if (error || !waiting_ || number != wait_number_) return;
        // The socket's wait, if any, completes as cancelled and is ignored.
        if (waiting_on_socket_) waiting_watch_->Cancel();
        Wake(kWaitTimeout);
    });
    ++completions_out_;
}

int FiberTask::Suspend() {
    happened_ = 0;
    waiting_ = true;
    fiber_.Suspend();
    return happened_;
}

void FiberTask::SocketReady(void* task, const boost::system::error_code& error) {
    auto* self = static_cast<FiberTask*>(task);
    if (self->Settle()) return;
    // Cancelled (the time-out came first), or late for a wait that a time-out
    // ended: a wake-up now could only be for a later wait, which at worst
    // finds the socket not ready yet and waits again.
    if (error == boost::asio::error::operation_aborted || !self->waiting_ || !self->waiting_on_socket_) return;
    self->timer_.cancel();
    self->Wake(self->asked_);
}

void FiberTask::Wake(int happened) {
    waiting_ = false;
    happened_ = happened;
    Continue();  // may free this task
}

void FiberWaits::RunAside(void (*step)(void*), void* argument) {
    FiberTask* task = FiberTask::Current();
    if (task && !stopping_.load(std::memory_order_acquire)) return task->RunAside(workers_, step, argument);
    step(argument);
}

int FiberWaits::WaitForSocket(int fd, int wait_for, unsigned timeout_ms) {
    if (FiberTask* task = FiberTask::Current()) return task->WaitForSocket(fd, wait_for, timeout_ms);
    return PollSocket(fd, wait_for, timeout_ms);
}

void FiberWaits::Pause(std::chrono::milliseconds pause) {
    if (FiberTask* task = FiberTask::Current()) return task->Pause(pause);
    std::this_thread::sleep_for(pause);
}

}  // namespace zelto::http
