#include "web/http/server.h"

#include <fcntl.h>

#include <sched.h>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <system_error>
#include <thread>

#include "util/log.h"
#include "web/http/io_thread.h"
#include "web/http/server_core.h"

// LeakSanitizer's, present only in a sanitized build: a server abandoned on
// purpose is not reported as a leak there.
extern "C" void __lsan_ignore_object(const void* object) __attribute__((weak));

namespace zelto::http {

namespace {

constexpr size_t kMaxAutomaticIoThreads = 4;
// How often stopping looks whether the last connection or handler has gone.
constexpr auto kStopPoll = std::chrono::milliseconds(10);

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

void WriteToLogFile(std::string_view line) {
    try {
        WriteLog(line);
    } catch (...) {
        // A log that cannot be written must not take the server down with it.
    }
}

template <typename Predicate>
bool WaitUntil(Predicate done, std::chrono::steady_clock::time_point deadline) {
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kStopPoll);
    }
    return true;
}

}  // namespace

// Destroyed in reverse: the I/O threads (and their connections) before the
// core they use.
struct HttpServer::Impl {
    std::unique_ptr<ServerCore> core;
    std::vector<std::unique_ptr<IoThread>> io_threads;
    std::vector<uint16_t> bound_ports;
};

HttpServer::HttpServer() : sessions_(std::make_unique<SessionStore>(settings_.session_timeout)) {}

HttpServer::~HttpServer() { Deactivate(); }

void HttpServer::ClearBindings() { bindings_.clear(); }

void HttpServer::AddBinding(std::string host, uint16_t port) { bindings_.push_back(Binding{std::move(host), port}); }

uint16_t HttpServer::bound_port(size_t index) const {
    if (!impl_ || index >= impl_->bound_ports.size()) return 0;
    return impl_->bound_ports[index];
}

size_t HttpServer::connection_count() const { return impl_ ? impl_->core->live_connections.load() : 0; }

uint64_t HttpServer::header_bytes_held() const { return impl_ ? impl_->core->header_budget.held() : 0; }

size_t HttpServer::worker_count() const { return impl_ ? impl_->core->workers.worker_count() : 0; }

size_t HttpServer::idle_worker_count() const { return impl_ ? impl_->core->workers.idle_count() : 0; }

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
    // The server's housekeeping, on the pool's housekeeping thread (never an
    // I/O thread): the session sweep, then the layers above's own. The core
    // adds the log's.
    pool.chore_interval = settings_.session_sweep_interval;
    pool.chore = [store = settings_.sessions ? sessions_.get() : nullptr, above = housekeeping_] {
        if (store) store->Sweep();
        if (above) above();
    };
    auto impl = std::make_unique<Impl>();
    impl->core = std::make_unique<ServerCore>(*this, settings_, bindings_, handler_, inline_routes_,
                                              settings_.sessions ? sessions_.get() : nullptr, std::move(pool),
                                              log_ ? log_ : LogSink(&WriteToLogFile));
    std::chrono::milliseconds sweep = SweepInterval(settings_);
    for (size_t i = 0; i < io_count; ++i) {
        impl->io_threads.push_back(std::make_unique<IoThread>(*impl->core, sweep));
    }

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
            // Each I/O thread also accepts from its neighbour's socket (a
            // descriptor of its own for it): the kernel spreads connections
            // over the sockets blindly, and a thread that is free then takes
            // those a busy neighbour has not come to yet.
            for (size_t i = 0; io_count > 1 && i < io_count; ++i) {
                int shared = ::fcntl(groups[b].fds[(i + 1) % io_count], F_DUPFD_CLOEXEC, 0);
                if (shared < 0) break;  // out of descriptors: each accepts from its own only
                try {
                    impl->io_threads[i]->AddListener(shared, b, groups[b]);
                } catch (...) {
                    ::close(shared);
                    throw;
                }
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
        impl_->core->workers.Start();
        for (auto& io : impl_->io_threads) io->Start();
    } catch (...) {
        Deactivate();  // stop what started and unbind
        throw;
    }
}

void HttpServer::Deactivate() {
    if (!active_) return;
    Impl& impl = *impl_;
    ServerCore& core = *impl.core;
    core.stopping = true;
    // Requests in flight finish and their answers go out; nothing more is
    // read, so idle connections end at once and busy ones after their answer.
    for (auto& io : impl.io_threads) io->StopAccepting();
    auto now = std::chrono::steady_clock::now;
    if (!WaitUntil([&] { return core.live_connections.load() == 0; }, now() + settings_.stop_grace)) {
        for (auto& io : impl.io_threads) io->AbortConnections();
    }
    bool handlers_done = WaitUntil([&] { return core.live_connections.load() == 0 && core.handlers_out.load() == 0; },
                                   now() + core.settings.stop_abandon_after);
    if (handlers_done) handlers_done = core.workers.Stop(core.settings.stop_abandon_after);
    if (!handlers_done) {
        // What the stuck handlers use (their connections, the I/O threads,
        // the pool) stays allocated: they may return at any moment, and the
        // process is about to exit. The pool's housekeeping (the session
        // sweep) and its idle workers end now all the same.
        core.workers.Stop(std::chrono::milliseconds(0));
        for (auto& io : impl.io_threads) io->Stop(std::chrono::milliseconds(100));
        core.log.Write("HTTP server stopped with " + std::to_string(core.handlers_out.load()) +
                       " handler(s) still running: abandoned");
        // No housekeeping comes any more: what the window left out (this line
        // too, when the window was full) is told now.
        core.log.CloseWindow();
        Impl* left = impl_.release();  // deliberately left allocated
        if (__lsan_ignore_object) __lsan_ignore_object(left);
        active_ = false;
        return;
    }
    for (auto& io : impl.io_threads) io->Stop();
    // What the last window left out is told before the log goes.
    core.log.CloseWindow();
    impl_.reset();
    active_ = false;
}

}  // namespace zelto::http
