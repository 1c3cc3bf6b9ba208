#include "web/http/io_thread.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/post.hpp>

#include <cerrno>
#include <exception>
#include <future>
#include <thread>

#include "web/http/server_core.h"
#include "web/http/worker_pool.h"

namespace zelto::http {

namespace {

// The mark of the quick answer this runner is giving (AnswerHere), for KeepsReactor.
thread_local int64_t* serving_token_ = nullptr;

// Clients accepted in a row before the thread serves its connections again.
constexpr int kAcceptsPerWake = 64;
constexpr auto kAcceptPause = std::chrono::milliseconds(50);

}  // namespace

struct IoThread::Listener {
    Listener(IoThread& io, boost::asio::io_context& context, int fd, size_t binding, const ListenGroup& group)
        : owner(io), watch(context), pause(context), binding_index(binding), wildcard(group.wildcard),
          local_ip(group.local_ip), port(group.port) {
        // Each I/O thread also accepts from its neighbour's socket, through a duplicate.
        watch.Register(fd, /*shared=*/true);
    }

    IoThread& owner;
    ReadinessWatch watch;
    boost::asio::steady_timer pause;
    size_t binding_index;
    bool wildcard;
    IpAddress local_ip;
    uint16_t port;
};

IoThread::IoThread(ServerCore& core, std::chrono::milliseconds sweep_interval)
    : core_(core),
      sweep_interval_(sweep_interval),
      work_(context_.get_executor()),
      sweep_timer_(context_),
      fiber_waits_(core.workers, core.stopping) {}

IoThread::~IoThread() { Stop(); }

void IoThread::AddListener(int listen_fd, size_t binding_index, const ListenGroup& group) {
    listeners_.push_back(std::make_unique<Listener>(*this, context_, listen_fd, binding_index, group));
}

void IoThread::Start() {
    for (auto& listener : listeners_) WaitForClients(*listener, /*ready_now=*/false);
    ScheduleSweep();
    std::lock_guard lock(runners_mutex_);
    StartRunner(0);
    started_ = true;
}

void IoThread::StartRunner(uint64_t generation) {
    std::thread runner([this, generation] { Run(generation); });
    runner.detach();
    ++runners_;
}

void IoThread::Run(uint64_t generation) {
    pthread_setname_np(pthread_self(), "http-io");
    ScopedSocketWaiter waiter(&fiber_waits_);
    std::unique_lock lock(runners_mutex_, std::defer_lock);
    for (;;) {
        try {
            if (context_.run_one() == 0) break;  // stopped
        } catch (const std::exception& failure) {
            // Connection steps catch their own failures; this is one of the
            // thread's own (accepting, sweeping): log it and go on.
            core_.log.Write(std::string("HTTP I/O thread: ") + failure.what());
        } catch (...) {
            core_.log.Write("HTTP I/O thread: unknown failure");
        }
        if (generation_.load(std::memory_order_acquire) != generation) {
            // Taken over, unless starting the new runner failed meanwhile.
            lock.lock();
            if (generation_.load(std::memory_order_relaxed) != generation) {
                // What the last step queued for this thread (its handler's
                // answer) went to the reactor's queue without waking it: wake
                // the runner that took over, which may be waiting for events.
                boost::asio::post(context_, [] {});
                break;
            }
            lock.unlock();
        }
    }
    if (!lock.owns_lock()) lock.lock();
    // The last touch of this object: Stop waits for it under the same lock.
    --runners_;
    runners_ended_.notify_all();
}

void IoThread::AnswerHere(void (*answer)(void*), void* connection, size_t route_key) {
    // Queued rather than called: the step that asked returns first, so that
    // while the handler runs, this runner holds nothing of the connection's
    // I/O state, and a runner that takes over meanwhile may use it.
    PostToReactor(context_, [this, answer, connection, route_key] {
        if (!core_.quick_routes.IsQuick(route_key)) {
            // The route blocked a runner while this request was queued: a
            // worker answers it.
            try {
                return core_.workers.Submit(WorkerPool::Job{answer, connection});
            } catch (...) {
                // No memory to queue it: answered here after all.
            }
        }
        thread_local const pid_t this_thread = ::gettid();
        int64_t since = std::chrono::steady_clock::now().time_since_epoch().count();
        served_here_.fetch_add(1, std::memory_order_relaxed);
        serving_thread_.store(this_thread, std::memory_order_relaxed);
        serving_route_.store(route_key, std::memory_order_relaxed);
        serving_since_.store(since, std::memory_order_relaxed);
        core_.workers.Watch();
        serving_token_ = &since;
        answer(connection);  // hands the connection back: nothing of it is touched after
        serving_token_ = nullptr;
        // Unless the handler kept the reactor (KeepsReactor) or housekeeping
        // has started another runner meanwhile (which may be answering a
        // request of its own by now).
        serving_since_.compare_exchange_strong(since, 0, std::memory_order_relaxed);
    });
}

bool IoThread::KeepsReactor() {
    // Clearing the mark of the answer in progress first wins against
    // housekeeping's take-over, which must clear the same mark.
    if (serving_token_ == nullptr) return false;
    int64_t mine = *serving_token_;  // a failed exchange must not change the mark the runner clears later
    return serving_since_.compare_exchange_strong(mine, 0, std::memory_order_relaxed);
}

// One fiber's run: the handler, and what to tell once it has ended.
struct IoThread::FiberRun {
    IoThread* io;
    void (*handle)(void*);
    void (*done)(void*);
    void* connection;

    static void Handle(void* run) {
        auto* self = static_cast<FiberRun*>(run);
        self->handle(self->connection);
    }
    static void Ended(void* run) {
        std::unique_ptr<FiberRun> self(static_cast<FiberRun*>(run));
        self->io->fibers_out_.fetch_sub(1, std::memory_order_relaxed);
        self->done(self->connection);
    }
};

void IoThread::AnswerOnFiber(void (*handle)(void*), void (*done)(void*), void* connection) {
    // Queued, as AnswerHere: the step that asked returns first.
    PostToReactor(context_, [this, handle, done, connection] {
        served_here_.fetch_add(1, std::memory_order_relaxed);
        fibers_out_.fetch_add(1, std::memory_order_relaxed);
        FiberRun* run = nullptr;
        try {
            run = new FiberRun{this, handle, done, connection};
            FiberTask::Start(context_, &FiberRun::Handle, &FiberRun::Ended, run);  // ends the run with its fiber, maybe at once
        } catch (...) {
            // No memory for a fiber: answered on this thread's own stack,
            // where a wait on the database blocks the thread.
            delete run;
            fibers_out_.fetch_sub(1, std::memory_order_relaxed);
            handle(connection);
            done(connection);
        }
    });
}

bool IoThread::TakeOverIfStuck(std::chrono::steady_clock::duration blocked, std::chrono::steady_clock::duration busy) {
    int64_t since = serving_since_.load(std::memory_order_relaxed);
    uint64_t served = served_here_.load(std::memory_order_relaxed);
    bool active = since != 0 || served != served_seen_;
    served_seen_ = served;
    // A fiber waiting on the database is resumed only by this runner: the
    // connections wait for the stuck handler.
    if (fibers_out_.load(std::memory_order_relaxed) != 0) return active;
    int64_t took = since == 0 ? 0 : std::chrono::steady_clock::now().time_since_epoch().count() - since;
    if (since == 0 || took < blocked.count()) return active;
    if (took < busy.count()) {
        // A runner that computes (or waits for a processor) is not helped by
        // another one as much as a runner that waits on something else is;
        // and one seen waiting once may only be taking a lock in passing.
        if (ThreadIsRunning(serving_thread_.load(std::memory_order_relaxed))) {
            seen_waiting_since_ = 0;
            return active;
        }
        if (seen_waiting_since_ != since) {
            seen_waiting_since_ = since;
            return active;
        }
    }
    std::lock_guard lock(runners_mutex_);
    // At the cap the connections wait for the stuck handler: threads stay bounded.
    if (runners_ >= kMaxRunners || !started_) return active;
    if (!serving_since_.compare_exchange_strong(since, 0, std::memory_order_relaxed)) return active;
    // Its route goes back to the workers at once, before its slow answer is
    // recorded: the next request of it must not block the new runner too.
    core_.quick_routes.Demote(serving_route_.load(std::memory_order_relaxed));
    uint64_t current = generation_.load(std::memory_order_relaxed);
    generation_.store(current + 1, std::memory_order_release);
    try {
        StartRunner(current + 1);
    } catch (...) {
        // No thread to be had now: the stuck runner goes on when its handler returns.
        generation_.store(current, std::memory_order_release);
    }
    return true;
}

template <typename Action>
void IoThread::RunOnReactor(Action action) {
    if (!started_) return;
    // Bounded: a runner held by a handler (with no spare to take over) must
    // not hold up the server's stop; the action then runs when it can.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    boost::asio::post(context_, [action, done] {
        try {
            action();
        } catch (...) {
        }
        done->set_value();
    });
    finished.wait_for(core_.settings.stop_abandon_after);
}

void IoThread::StopAccepting() {
    RunOnReactor([this] {
        accepting_ = false;
        for (auto& listener : listeners_) {
            listener->pause.cancel();
            listener->watch.Close();
        }
        // Each may end (and leave the map) as it is told: walk a copy.
        std::vector<Connection*> all;
        all.reserve(connections_.size());
        for (auto& [connection, owned] : connections_) all.push_back(connection);
        for (Connection* connection : all) connection->StopReading();
    });
}

void IoThread::AbortConnections() {
    RunOnReactor([this] {
        std::vector<Connection*> all;
        all.reserve(connections_.size());
        for (auto& [connection, owned] : connections_) all.push_back(connection);
        for (Connection* connection : all) connection->Abort();
    });
}

bool IoThread::Stop(std::chrono::milliseconds wait) {
    if (!started_) return true;
    work_.reset();
    context_.stop();
    std::unique_lock lock(runners_mutex_);
    auto ended = [&] { return runners_ == 0; };
    if (wait == std::chrono::milliseconds::max()) {
        runners_ended_.wait(lock, ended);
    } else if (!runners_ended_.wait_for(lock, wait, ended)) {
        return false;  // a runner is still in a handler
    }
    started_ = false;
    return true;
}

void IoThread::ConnectionEnded(Connection& connection) {
    auto found = connections_.find(&connection);
    if (found == connections_.end()) return;
    std::unique_ptr<Connection> owned = std::move(found->second);
    connections_.erase(found);
    owned.reset();
    core_.live_connections.fetch_sub(1);
}

void IoThread::WaitForClients(Listener& listener, bool ready_now) {
    listener.watch.Wait(false, &IoThread::ClientsWaiting, &listener, ready_now);
}

void IoThread::ClientsWaiting(void* waiting, const boost::system::error_code& error) {
    auto& listener = *static_cast<Listener*>(waiting);
    if (!error && listener.owner.accepting_) listener.owner.AcceptClients(listener);
}

void IoThread::AcceptClients(Listener& listener) {
    int listen_fd = listener.watch.fd();
    DescriptorReserve& reserve = core_.reserve;
    enum { kWaitAgain, kPause, kClosed } next = kWaitAgain;
    int accepted = 0;
    while (accepted < kAcceptsPerWake) {
        sockaddr_storage remote;
        socklen_t remote_length = sizeof remote;
        int fd;
        int error;
        {
            auto accepting = reserve.Accepting();
            fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&remote), &remote_length,
                           SOCK_CLOEXEC | SOCK_NONBLOCK);
            error = errno;
        }
        if (fd >= 0) {
            // Registered, timed and served at once: no accepted socket waits
            // for the others of its batch.
            ++accepted;
            StartConnection(listener, fd, reinterpret_cast<sockaddr*>(&remote));
            continue;
        }
        if (error == EAGAIN || error == EWOULDBLOCK) break;
        if (error == EMFILE || error == ENFILE) {
            // Said whether or not a client waits: the reserve finds out.
            DescriptorReserve::Outcome outcome = reserve.TurnAwayOne(listen_fd);
            if (outcome == DescriptorReserve::Outcome::kNoneWaiting) break;
            if (outcome == DescriptorReserve::Outcome::kFailed) {
                next = kPause;
                break;
            }
        } else if (error == ENOBUFS || error == ENOMEM) {
            next = kPause;  // out of memory: wait a moment rather than spin
            break;
        } else if (error == EBADF || error == EINVAL) {
            next = kClosed;
            break;
        }
        // Otherwise a client that gave up before it was accepted: the next one.
    }
    // The queue was emptied unless the batch ended it: a full batch looks again at once.
    if (next == kWaitAgain && accepting_) WaitForClients(listener, accepted == kAcceptsPerWake);
    if (next == kPause && accepting_) PauseAccepting(listener);
}

void IoThread::PauseAccepting(Listener& listener) {
    listener.pause.expires_after(kAcceptPause);
    listener.pause.async_wait([this, &listener](const boost::system::error_code& error) {
        if (!error && accepting_) WaitForClients(listener, /*ready_now=*/true);
    });
}

void IoThread::StartConnection(const Listener& listener, int fd, const sockaddr* remote) {
    if (core_.stopping.load()) {
        ::close(fd);  // accepted just before the listeners closed
        return;
    }
    if (core_.live_connections.fetch_add(1) >= core_.settings.max_connections) {
        core_.live_connections.fetch_sub(1);
        return TurnAway(fd);
    }
    IpAddress local_ip = listener.local_ip;
    uint16_t local_port = listener.port;
    if (listener.wildcard) {
        sockaddr_storage local{};
        socklen_t local_length = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length);
        local_ip = IpAddress::FromSockaddr(reinterpret_cast<sockaddr*>(&local), &local_port);
    }
    uint16_t remote_port = 0;
    IpAddress remote_ip = IpAddress::FromSockaddr(remote, &remote_port);
    Connection* connection = nullptr;
    try {
        auto owned = std::make_unique<Connection>(core_, *this, context_, core_.bindings[listener.binding_index], fd,
                                                  local_ip, local_port, remote_ip, remote_port);
        connection = owned.get();
        connections_.emplace(connection, std::move(owned));
    } catch (...) {
        // Out of memory: the connection (when it was made) closed its socket.
        if (connection == nullptr) ::close(fd);
        core_.live_connections.fetch_sub(1);
        return;
    }
    connection->Start();  // may end it
}

void IoThread::ScheduleSweep() {
    sweep_timer_.expires_after(sweep_interval_);
    sweep_timer_.async_wait([this](const boost::system::error_code& error) {
        if (error) return;
        Sweep();
        ScheduleSweep();
    });
}

void IoThread::Sweep() {
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    for (auto& [connection, owned] : connections_) connection->CancelWaitIfExpired(now);
}

}  // namespace zelto::http
