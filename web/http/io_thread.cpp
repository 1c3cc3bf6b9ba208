#include "web/http/io_thread.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/post.hpp>

#include <cerrno>
#include <future>
#include <thread>

#include "web/http/connection.h"
#include "web/http/server_internal.h"
#include "web/http/worker_pool.h"

namespace zelto::http {

namespace {

// Clients accepted in a row before the thread serves its connections again.
constexpr int kAcceptsPerWake = 64;
constexpr auto kAcceptPause = std::chrono::milliseconds(50);

}  // namespace

struct IoThread::Listener {
    Listener(boost::asio::io_context& context, int fd, size_t binding, const ListenGroup& group)
        : socket(context, fd), pause(context), binding_index(binding), wildcard(group.wildcard),
          local_ip(group.local_ip), port(group.port) {}

    boost::asio::posix::stream_descriptor socket;
    boost::asio::steady_timer pause;
    size_t binding_index;
    bool wildcard;
    IpAddress local_ip;
    uint16_t port;
};

IoThread::IoThread(HttpServer& server, std::chrono::milliseconds sweep_interval)
    : server_(server),
      sweep_interval_(sweep_interval),
      work_(context_.get_executor()),
      sweep_timer_(context_) {}

IoThread::~IoThread() { Stop(); }

void IoThread::AddListener(int listen_fd, size_t binding_index, const ListenGroup& group) {
    listeners_.push_back(std::make_unique<Listener>(context_, listen_fd, binding_index, group));
}

void IoThread::Start() {
    for (auto& listener : listeners_) WaitForClients(*listener);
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
    std::unique_lock lock(runners_mutex_, std::defer_lock);
    for (;;) {
        try {
            if (context_.run_one() == 0) break;  // stopped
        } catch (...) {
            // A failure of one connection's step must not end the thread
            // that waits for all the others.
        }
        if (generation_.load(std::memory_order_acquire) != generation) {
            // Taken over, unless starting the new runner failed meanwhile.
            lock.lock();
            if (generation_.load(std::memory_order_relaxed) != generation) break;
            lock.unlock();
        }
    }
    if (!lock.owns_lock()) lock.lock();
    // The last touch of this object: Stop waits for it under the same lock.
    --runners_;
    runners_ended_.notify_all();
}

void IoThread::StopAccepting() {
    if (!started_) return;
    std::promise<void> done;
    boost::asio::post(context_, [this, &done] {
        accepting_ = false;
        for (auto& listener : listeners_) {
            boost::system::error_code ignored;
            listener->pause.cancel();
            listener->socket.close(ignored);
        }
        done.set_value();
    });
    done.get_future().wait();
}

void IoThread::Stop() {
    if (!started_) return;
    started_ = false;
    work_.reset();
    context_.stop();
    std::unique_lock lock(runners_mutex_);
    runners_ended_.wait(lock, [&] { return runners_ == 0; });
}

void IoThread::ServeInline(Connection& connection) {
    thread_local const pid_t this_thread = ::gettid();
    int64_t since = std::chrono::steady_clock::now().time_since_epoch().count();
    served_inline_.fetch_add(1, std::memory_order_relaxed);
    serving_thread_.store(this_thread, std::memory_order_relaxed);
    serving_since_.store(since, std::memory_order_relaxed);
    server_.impl_->workers.Watch();
    connection.ServeRequests();  // the connection may be gone after it
    // Unless housekeeping has started another runner meanwhile (which may be
    // answering a request of its own by now).
    serving_since_.compare_exchange_strong(since, 0, std::memory_order_relaxed);
}

bool IoThread::TakeOverIfStuck(std::chrono::steady_clock::duration blocked, std::chrono::steady_clock::duration busy) {
    int64_t since = serving_since_.load(std::memory_order_relaxed);
    uint64_t served = served_inline_.load(std::memory_order_relaxed);
    bool active = since != 0 || served != served_seen_;
    served_seen_ = served;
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
    if (!serving_since_.compare_exchange_strong(since, 0, std::memory_order_relaxed)) return active;
    std::lock_guard lock(runners_mutex_);
    uint64_t current = generation_.load(std::memory_order_relaxed);
    generation_.store(current + 1, std::memory_order_release);
    try {
        StartRunner(current + 1);
    } catch (...) {
        // No thread to be had now: the stuck runner goes on when its answer is done.
        generation_.store(current, std::memory_order_release);
    }
    return true;
}

void IoThread::WaitForClients(Listener& listener) {
    listener.socket.async_wait(boost::asio::posix::descriptor_base::wait_read,
                               [this, &listener](const boost::system::error_code& error) {
                                   if (!error && accepting_) AcceptClients(listener);
                               });
}

void IoThread::AcceptClients(Listener& listener) {
    struct Accepted {
        int fd;
        sockaddr_storage remote;
    };
    Accepted accepted[kAcceptsPerWake];
    int count = 0;
    int listen_fd = listener.socket.native_handle();
    DescriptorReserve& reserve = server_.impl_->reserve;
    enum { kWaitAgain, kPause, kClosed } next = kWaitAgain;
    while (count < kAcceptsPerWake) {
        Accepted& client = accepted[count];
        socklen_t remote_length = sizeof client.remote;
        int error;
        {
            auto accepting = reserve.Accepting();
            client.fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&client.remote), &remote_length,
                                  SOCK_CLOEXEC | SOCK_NONBLOCK);
            error = errno;
        }
        if (client.fd >= 0) {
            ++count;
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
    // Waiting again before the connections start: should one of them be
    // answered here and block, the next runner goes on accepting.
    if (next == kWaitAgain) WaitForClients(listener);
    if (next == kPause) PauseAccepting(listener);
    for (int i = 0; i < count; ++i) {
        StartConnection(listener, accepted[i].fd, reinterpret_cast<sockaddr*>(&accepted[i].remote));
    }
}

void IoThread::PauseAccepting(Listener& listener) {
    listener.pause.expires_after(kAcceptPause);
    listener.pause.async_wait([this, &listener](const boost::system::error_code& error) {
        if (!error && accepting_) WaitForClients(listener);
    });
}

void IoThread::StartConnection(const Listener& listener, int fd, const sockaddr* remote) {
    HttpServer::Impl& impl = *server_.impl_;
    if (impl.stopping.load()) {
        ::close(fd);  // accepted just before the listeners closed
        return;
    }
    if (impl.live_connections.fetch_add(1) >= server_.settings_.max_connections) {
        impl.live_connections.fetch_sub(1);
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
    Connection* connection;
    try {
        connection = new Connection(server_, *this, server_.bindings_[listener.binding_index], fd, local_ip,
                                    local_port, remote_ip, remote_port);
    } catch (...) {
        ::close(fd);
        impl.ConnectionEnded();
        return;
    }
    Register(*connection);
    connection->Start();
}

void IoThread::Register(Connection& connection) {
    std::lock_guard lock(registry_mutex_);
    connection.registry_prev = nullptr;
    connection.registry_next = first_;
    if (first_ != nullptr) first_->registry_prev = &connection;
    first_ = &connection;
}

void IoThread::Unregister(Connection& connection) {
    std::lock_guard lock(registry_mutex_);
    if (connection.registry_prev != nullptr) {
        connection.registry_prev->registry_next = connection.registry_next;
    } else {
        first_ = connection.registry_next;
    }
    if (connection.registry_next != nullptr) connection.registry_next->registry_prev = connection.registry_prev;
    connection.registry_prev = connection.registry_next = nullptr;
}

void IoThread::ForEachConnection(const std::function<void(Connection&)>& action) {
    std::lock_guard lock(registry_mutex_);
    for (Connection* connection = first_; connection != nullptr; connection = connection->registry_next) {
        action(*connection);
    }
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
    ForEachConnection([now](Connection& connection) { connection.CancelWaitIfExpired(now); });
}

}  // namespace zelto::http
