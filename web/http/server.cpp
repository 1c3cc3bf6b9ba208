#include "web/http/server.h"

#include <sched.h>
#include <sys/socket.h>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <system_error>
#include <thread>

#include "web/http/connection.h"
#include "web/http/server_internal.h"

namespace zelto::http {

namespace {

constexpr size_t kMaxAutomaticIoThreads = 4;
// How often stopping looks whether the last connection has gone.
constexpr auto kStopPoll = std::chrono::milliseconds(10);
// How long an I/O thread may answer one request itself before a new thread
// takes its other connections over: while it sleeps (its handler waits on
// something), and whatever it does.
constexpr auto kStuckAfter = std::chrono::milliseconds(2);
constexpr auto kBusyAfter = std::chrono::milliseconds(20);

size_t UsableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return std::max(1u, std::thread::hardware_concurrency());
    return std::max(1, CPU_COUNT(&set));
}

// Waits are checked against their deadlines about ten times within the
// shortest time-out (the gentle close reads for a second), within bounds.
std::chrono::milliseconds SweepInterval(const ServerSettings& settings) {
    std::chrono::milliseconds shortest = std::min({settings.header_timeout, settings.body_read_timeout,
                                                   settings.idle_timeout, settings.send_timeout,
                                                   std::chrono::milliseconds(1000)});
    return std::clamp(shortest / 10, std::chrono::milliseconds(5), std::chrono::milliseconds(100));
}

}  // namespace

ConnectionContext::ConnectionContext(HttpServer& server, const Binding& binding, const IpAddress& local,
                                     uint16_t local_port, const IpAddress& remote, uint16_t remote_port)
    : server_(server),
      binding_(binding),
      local_ip_(local),
      local_address_(local.ToString()),
      local_port_(local_port),
      remote_ip_(remote),
      remote_address_(remote.ToString()),
      remote_port_(remote_port) {}

HttpServer::HttpServer() : sessions_(std::make_unique<SessionStore>(settings_.session_timeout)) {}

HttpServer::~HttpServer() { Deactivate(); }

void HttpServer::ClearBindings() { bindings_.clear(); }

void HttpServer::AddBinding(std::string host, uint16_t port) { bindings_.push_back(Binding{std::move(host), port}); }

uint16_t HttpServer::bound_port(size_t index) const {
    if (!impl_ || index >= impl_->bound_ports.size()) return 0;
    return impl_->bound_ports[index];
}

size_t HttpServer::connection_count() const { return impl_ ? impl_->live_connections.load() : 0; }

size_t HttpServer::worker_count() const { return impl_ ? impl_->workers.worker_count() : 0; }

size_t HttpServer::idle_worker_count() const { return impl_ ? impl_->workers.idle_count() : 0; }

size_t HttpServer::io_thread_count() const { return impl_ ? impl_->io_threads.size() : 0; }

void HttpServer::Activate() {
    if (active_) return;
    // Files go out with sendfile(), which has no MSG_NOSIGNAL: a client that
    // leaves mid-answer would otherwise end the whole process with SIGPIPE.
    static std::once_flag ignore_sigpipe;
    std::call_once(ignore_sigpipe, [] { ::signal(SIGPIPE, SIG_IGN); });

    const size_t cpus = UsableCpus();
    const size_t io_count = settings_.io_threads > 0 ? settings_.io_threads : std::min(cpus, kMaxAutomaticIoThreads);

    WorkerPoolSettings pool;
    pool.max_workers = std::max<size_t>(settings_.max_workers, 1);
    pool.eager_workers = std::min(pool.max_workers, std::max<size_t>(cpus, 2));
    pool.idle_lifetime = settings_.worker_idle_time;
    pool.stack_bytes = settings_.thread_stack_bytes;
    if (settings_.sessions) {
        pool.chore = [this] { SweepSessions(); };
        pool.chore_interval = settings_.session_sweep_interval;
    }
    pool.watch = [this] {
        bool active = false;
        for (auto& io : impl_->io_threads) active = io->TakeOverIfStuck(kStuckAfter, kBusyAfter) || active;
        return active;
    };
    auto impl = std::make_unique<Impl>(settings_, std::move(pool));
    std::chrono::milliseconds sweep = SweepInterval(settings_);
    for (size_t i = 0; i < io_count; ++i) impl->io_threads.push_back(std::make_unique<IoThread>(*this, sweep));

    // Every binding is bound before anything starts: a failure leaves nothing
    // bound (the I/O threads own the sockets handed to them).
    std::vector<ListenGroup> groups;
    size_t handed = 0;  // sockets of each group already handed, for the first groups
    try {
        for (const Binding& binding : bindings_) groups.push_back(OpenListenGroup(binding, io_count));
        for (size_t b = 0; b < groups.size(); ++b, handed = 0) {
            for (; handed < io_count; ++handed) {
                impl->io_threads[handed]->AddListener(groups[b].fds[handed], b, groups[b]);
            }
            groups[b].fds.clear();
        }
    } catch (...) {
        for (ListenGroup& group : groups) {
            if (group.fds.empty()) continue;  // handed whole
            for (size_t i = handed; i < group.fds.size(); ++i) ::close(group.fds[i]);
            handed = 0;  // only the first group left can have been handed in part
        }
        throw;
    }
    for (const ListenGroup& group : groups) impl->bound_ports.push_back(group.port);
    sessions_->set_timeout(settings_.session_timeout);
    impl_ = std::move(impl);
    active_ = true;
    try {
        impl_->workers.Start();
        for (auto& io : impl_->io_threads) io->Start();
    } catch (...) {
        Deactivate();  // stop what started and unbind
        throw;
    }
}

void HttpServer::SweepSessions() { sessions_->Sweep(); }

void HttpServer::Deactivate() {
    if (!active_) return;
    Impl& impl = *impl_;
    impl.stopping = true;
    for (auto& io : impl.io_threads) io->StopAccepting();
    auto shutdown_all = [&](int how) {
        for (auto& io : impl.io_threads) io->ForEachConnection([how](Connection& c) { c.Shutdown(how); });
    };
    {
        // Requests in flight finish and their answers go out: closing only the
        // reading side ends every connection at its next read (idle ones at
        // once), while a handler still running writes its answer whole. Past
        // the grace period the writing side is closed too.
        shutdown_all(SHUT_RD);
        std::unique_lock lock(impl.live_mutex);
        auto deadline = std::chrono::steady_clock::now() + settings_.stop_grace;
        while (impl.live_connections.load() > 0 && std::chrono::steady_clock::now() < deadline) {
            impl.live_changed.wait_for(lock, kStopPoll);
        }
        if (impl.live_connections.load() > 0) {
            lock.unlock();
            shutdown_all(SHUT_RDWR);
            lock.lock();
            while (impl.live_connections.load() > 0) impl.live_changed.wait_for(lock, kStopPoll);
        }
    }
    for (auto& io : impl.io_threads) io->Stop();
    impl.workers.Stop();
    impl_.reset();
    active_ = false;
}

}  // namespace zelto::http
