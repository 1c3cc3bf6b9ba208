#include "web/http/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include "web/http/connection.h"
#include "web/http/server_internal.h"

namespace zelto::http {

namespace {

constexpr std::string_view kBusyAnswer =
    "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";

// The socket address of a binding: empty host = every IPv4 address, a host with
// ":" is IPv6, other texts are IPv4 literals or names resolved to IPv4.
sockaddr_storage BindingAddress(const Binding& binding, socklen_t& length) {
    sockaddr_storage storage{};
    if (binding.host.find(':') != std::string::npos) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(binding.port);
        std::string host = binding.host;
        if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
        if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) != 1) {
            throw std::system_error(EINVAL, std::generic_category(), "not an IPv6 address: " + binding.host);
        }
        length = sizeof(sockaddr_in6);
        return storage;
    }
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(binding.port);
    length = sizeof(sockaddr_in);
    if (binding.host.empty()) {
        v4->sin_addr.s_addr = htonl(INADDR_ANY);
    } else if (inet_pton(AF_INET, binding.host.c_str(), &v4->sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(binding.host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
            throw std::system_error(EADDRNOTAVAIL, std::generic_category(), "unknown host: " + binding.host);
        }
        v4->sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    return storage;
}

int Listen(const Binding& binding, uint16_t& bound_port) {
    socklen_t length = 0;
    sockaddr_storage address = BindingAddress(binding, length);
    // Non-blocking: a client that gives up between poll and accept must not
    // hold the listener (and a stop) until the next client comes. Accepted
    // sockets do not inherit it.
    int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (address.ss_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        int error = errno;
        ::close(fd);
        throw std::system_error(error, std::generic_category(),
                                "cannot listen on [" + binding.host + "]:" + std::to_string(binding.port));
    }
    sockaddr_storage local{};
    socklen_t local_length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length);
    IpAddress::FromSockaddr(reinterpret_cast<sockaddr*>(&local), &bound_port);
    return fd;
}

// Answers a client the server will not serve, and closes it. What the client
// already sent is read first: closing over unread bytes resets the connection,
// and a reset can take the answer with it.
void TurnAway(int fd) {
    ::send(fd, kBusyAnswer.data(), kBusyAnswer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    char sink[4096];
    for (int i = 0; i < 16 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(fd);
}

int OpenReserveDescriptor() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

// Out of descriptors, a waiting client cannot even be accepted to be told so:
// it would stay in the listen queue until some connection ends, however long
// that takes. The descriptor held in reserve makes room for that one accept;
// the client is turned away at once and the reserve taken back. False when not
// even that was possible (the number freed was taken elsewhere first, or no
// reserve could be had): the caller pauses before it tries again.
bool TurnAwayWithReserve(int listen_fd, int& reserve_fd) {
    if (reserve_fd < 0) reserve_fd = OpenReserveDescriptor();
    if (reserve_fd < 0) return false;
    ::close(reserve_fd);
    int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    int error = errno;
    if (fd >= 0) TurnAway(fd);
    reserve_fd = OpenReserveDescriptor();
    return fd >= 0 || (error != EMFILE && error != ENFILE);
}

// Waits a moment without accepting (or until the server stops).
void PauseAccepting(int wake_fd) {
    pollfd waiting{wake_fd, POLLIN, 0};
    ::poll(&waiting, 1, 50);
}

void SetTimeout(int fd, int option, std::chrono::milliseconds timeout) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value);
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

size_t HttpServer::connection_count() const {
    if (!impl_) return 0;
    std::lock_guard lock(impl_->live_mutex);
    return impl_->live_connections;
}

void HttpServer::Activate() {
    if (active_) return;
    // Files go out with sendfile(), which has no MSG_NOSIGNAL: a client that
    // leaves mid-answer would otherwise end the whole process with SIGPIPE.
    static std::once_flag ignore_sigpipe;
    std::call_once(ignore_sigpipe, [] { ::signal(SIGPIPE, SIG_IGN); });
    auto impl = std::make_unique<Impl>(settings_);
    try {
        for (const Binding& binding : bindings_) {
            uint16_t port = 0;
            impl->listen_fds.push_back(Listen(binding, port));
            impl->bound_ports.push_back(port);
        }
        impl->wake_fd = ::eventfd(0, EFD_CLOEXEC);
        if (impl->wake_fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    } catch (...) {
        for (int fd : impl->listen_fds) ::close(fd);
        throw;
    }
    for (size_t i = 0; i < bindings_.size(); ++i) impl->reserve_fds.push_back(OpenReserveDescriptor());
    sessions_->set_timeout(settings_.session_timeout);
    impl_ = std::move(impl);
    active_ = true;
    try {
        for (size_t i = 0; i < bindings_.size(); ++i) {
            impl_->listeners.emplace_back([this, i] { ListenLoop(i); });
        }
        if (settings_.sessions) {
            impl_->sweeper = std::thread([this] { SweepLoop(); });
        }
    } catch (...) {
        Deactivate();  // no threads: stop what started and unbind
        throw;
    }
}

void HttpServer::SweepLoop() {
    Impl& impl = *impl_;
    std::unique_lock lock(impl.sweeper_mutex);
    while (!impl.sweeper_wake.wait_for(lock, settings_.session_sweep_interval, [&] { return impl.sweeper_stop; })) {
        lock.unlock();
        sessions_->Sweep();
        lock.lock();
    }
}

void HttpServer::Deactivate() {
    if (!active_) return;
    Impl& impl = *impl_;
    impl.stopping = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(impl.wake_fd, &one, sizeof one);
    for (std::thread& listener : impl.listeners) listener.join();
    for (int fd : impl.listen_fds) ::close(fd);
    for (int fd : impl.reserve_fds) {
        if (fd >= 0) ::close(fd);
    }
    ::close(impl.wake_fd);
    {
        std::lock_guard lock(impl.spare_mutex);
        impl.spare_wake.notify_all();
    }
    {
        // Requests in flight finish and their answers go out: closing only the
        // reading side ends every connection at its next read (idle ones at
        // once), while a handler still running writes its answer whole. Past
        // the grace period the writing side is closed too.
        std::unique_lock lock(impl.live_mutex);
        for (int fd : impl.live_sockets) ::shutdown(fd, SHUT_RD);
        if (!impl.live_changed.wait_for(lock, settings_.stop_grace, [&] { return impl.live_threads == 0; })) {
            for (int fd : impl.live_sockets) ::shutdown(fd, SHUT_RDWR);
            impl.live_changed.wait(lock, [&] { return impl.live_threads == 0; });
        }
    }
    if (impl.sweeper.joinable()) {
        {
            std::lock_guard lock(impl.sweeper_mutex);
            impl.sweeper_stop = true;
        }
        impl.sweeper_wake.notify_all();
        impl.sweeper.join();
    }
    impl_.reset();
    active_ = false;
}

void HttpServer::ListenLoop(size_t index) {
    Impl& impl = *impl_;
    int listen_fd = impl.listen_fds[index];
    for (;;) {
        pollfd waiting[2] = {{listen_fd, POLLIN, 0}, {impl.wake_fd, POLLIN, 0}};
        int ready = ::poll(waiting, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waiting[1].revents != 0) return;
        sockaddr_storage remote{};
        socklen_t remote_length = sizeof remote;
        int fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&remote), &remote_length, SOCK_CLOEXEC);
        if (fd < 0) {
            int error = errno;
            if (error == EMFILE || error == ENFILE) {
                if (!TurnAwayWithReserve(listen_fd, impl.reserve_fds[index])) PauseAccepting(impl.wake_fd);
            } else if (error == ENOBUFS || error == ENOMEM) {
                PauseAccepting(impl.wake_fd);  // out of memory: wait a moment rather than spin
            }
            continue;
        }
        StartConnection(index, fd, reinterpret_cast<sockaddr*>(&remote));
    }
}

void HttpServer::StartConnection(size_t index, int fd, const sockaddr* remote_address) {
    Impl& impl = *impl_;
    std::list<int>::iterator slot;
    bool busy;
    {
        std::lock_guard lock(impl.live_mutex);
        busy = impl.live_connections >= settings_.max_connections;
        if (!busy) {
            ++impl.live_connections;
            slot = impl.live_sockets.insert(impl.live_sockets.end(), fd);
        }
    }
    if (busy) return TurnAway(fd);
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    SetTimeout(fd, SO_RCVTIMEO, settings_.idle_timeout);
    SetTimeout(fd, SO_SNDTIMEO, settings_.send_timeout);
    sockaddr_storage local{};
    socklen_t local_length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length);
    uint16_t local_port = 0, remote_port = 0;
    IpAddress local_ip = IpAddress::FromSockaddr(reinterpret_cast<sockaddr*>(&local), &local_port);
    IpAddress remote_ip = IpAddress::FromSockaddr(remote_address, &remote_port);

    auto* connection = new Connection(*this, bindings_[index], fd, local_ip, local_port, remote_ip, remote_port);
    connection->set_registry_slot(slot);
    {
        std::lock_guard lock(impl.spare_mutex);
        if (impl.spare_threads > impl.handed_over.size()) {
            impl.handed_over.push_back(connection);
            impl.spare_wake.notify_one();
            return;
        }
    }
    {
        std::lock_guard lock(impl.live_mutex);
        ++impl.live_threads;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (settings_.thread_stack_bytes > 0) pthread_attr_setstacksize(&attributes, settings_.thread_stack_bytes);
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, &Connection::ThreadMain, connection);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        ConnectionClosed(connection);
        ThreadEnded();
    }
}

// The socket leaves the registry before it is closed, so that a stopping server
// never shuts down a descriptor number that was reused meanwhile.
void HttpServer::ConnectionClosed(Connection* connection) {
    Impl& impl = *impl_;
    {
        std::lock_guard lock(impl.live_mutex);
        impl.live_sockets.erase(connection->registry_slot());
    }
    delete connection;
    std::lock_guard lock(impl.live_mutex);
    --impl.live_connections;
}

Connection* HttpServer::NextConnectionForSpareThread() {
    constexpr size_t kMaxSpareThreads = 64;
    constexpr auto kLinger = std::chrono::seconds(10);
    Impl& impl = *impl_;
    std::unique_lock lock(impl.spare_mutex);
    if (impl.stopping || impl.spare_threads >= kMaxSpareThreads) return nullptr;
    ++impl.spare_threads;
    impl.spare_wake.wait_for(lock, kLinger, [&] { return !impl.handed_over.empty() || impl.stopping; });
    --impl.spare_threads;
    if (impl.handed_over.empty()) return nullptr;
    Connection* next = impl.handed_over.front();
    impl.handed_over.pop_front();
    return next;
}

// The last thing a connection thread does: after it, the server may be gone.
void HttpServer::ThreadEnded() {
    Impl& impl = *impl_;
    std::lock_guard lock(impl.live_mutex);
    --impl.live_threads;
    impl.live_changed.notify_all();
}

}  // namespace zelto::http
