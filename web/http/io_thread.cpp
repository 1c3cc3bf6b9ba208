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
      sweep_timer_(context_) {}

IoThread::~IoThread() { Stop(); }

void IoThread::AddListener(int listen_fd, size_t binding_index, const ListenGroup& group) {
    listeners_.push_back(std::make_unique<Listener>(*this, context_, listen_fd, binding_index, group));
}

void IoThread::Start() {
    for (auto& listener : listeners_) WaitForClients(*listener, /*ready_now=*/false);
    ScheduleSweep();
    std::lock_guard lock(mutex_);
    std::thread([this] { Run(); }).detach();
    running_ = true;
    started_ = true;
}

void IoThread::Run() {
    pthread_setname_np(pthread_self(), "http-io");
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
    }
    std::lock_guard lock(mutex_);
    running_ = false;
    ended_.notify_all();
}

void IoThread::AnswerHere(void (*answer)(void*), void* connection) {
    // Queued rather than called: the step that asked returns first, so that
    // the handler runs as a step of its own.
    PostToReactor(context_, [answer, connection] { answer(connection); });
}

template <typename Action>
void IoThread::RunOnReactor(Action action) {
    if (!started_) return;
    // Bounded: a thread held by a handler must not hold up the server's
    // stop; the action then runs when it can.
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
    std::unique_lock lock(mutex_);
    auto ended = [&] { return !running_; };
    if (wait == std::chrono::milliseconds::max()) {
        ended_.wait(lock, ended);
    } else if (!ended_.wait_for(lock, wait, ended)) {
        return false;  // still in a handler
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
