// The floor: what one query and a 42 KB answer cost any event-driven service
// on this machine. Answers every request of every path with the same query
// the route "mesas" runs (every row fetched, every field's length read) and
// then the bytes of a stored answer, with no framework, no JSON building and
// no sessions, so that the service's CPU per request can be read against it.
//   restaurante_floor_server <database> <answer file> [threads=4]
// Prints "port P database D" like restaurante_bench_server and serves until
// SIGINT or SIGTERM. Database server from ZELTO_DB_HOST/PORT/USER/PASSWORD.
//
// Each thread has its own epoll and its own SO_REUSEPORT listening socket on
// the same port (the kernel spreads the connections), so the threads share
// nothing. Every socket is non-blocking and edge-triggered, registered once
// for both directions: a connection's HTTP socket and its database session's
// socket stay in the epoll for the connection's life, with no change per
// request. The library only waits after a read or write found nothing to do,
// so an edge is never missed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/restaurante/restaurante_bench_queries.h"
#include "bench/support/raw_mysql.h"

namespace {

using zelto::bench::kTablesSql;

struct Answer {
    std::string head;  // status line and headers
    std::string body;  // the stored answer's bytes
    size_t Size() const { return head.size() + body.size(); }
};

enum class Stage { Idle, Query, Store };

struct Connection;
// What an epoll event points at: a listener, the stop signal, or one of the
// two sockets of a connection.
struct Watch {
    enum Kind { Listen, Stop, Client, Db } kind;
    Connection* connection = nullptr;
};

struct Connection {
    int client = -1;
    MYSQL* db = nullptr;
    Watch client_watch{Watch::Client, this};
    Watch db_watch{Watch::Db, this};
    std::string in;            // bytes received and not yet answered
    Stage stage = Stage::Idle;
    int waiting = 0;           // what the library waits for (MYSQL_WAIT_*)
    int query_error = 0;
    MYSQL_RES* result = nullptr;
    size_t sent = 0;           // of the answer in flight
    bool answering = false;
    bool closed = false;

    ~Connection() {
        if (client >= 0) close(client);
        if (db) mysql_close(db);  // also ends an operation left halfway
    }
};

class Worker {
public:
    Worker(int listener, int stop, const std::string& database, const Answer& answer)
        : listener_(listener), database_(database), answer_(answer), epoll_(epoll_create1(EPOLL_CLOEXEC)) {
        Add(listener, EPOLLIN | EPOLLET, &listen_watch_);
        Add(stop, EPOLLIN, &stop_watch_);
    }
    ~Worker() { close(epoll_); close(listener_); }

    void Run() {
        mysql_thread_init();
        epoll_event events[256];
        for (bool stopping = false; !stopping;) {
            const int n = epoll_wait(epoll_, events, 256, -1);
            for (int i = 0; i < n; ++i) {
                const auto* watch = static_cast<Watch*>(events[i].data.ptr);
                Connection* c = watch->connection;
                if (watch->kind == Watch::Stop) stopping = true;
                else if (watch->kind == Watch::Listen) Accept();
                else if (c->closed) continue;  // closed earlier in this batch
                else if (watch->kind == Watch::Client) OnClient(*c, events[i].events);
                else OnDb(*c, events[i].events);
            }
            for (Connection* c : dead_) live_.erase(c);  // after the batch: later events may name them
            dead_.clear();
        }
        live_.clear();
        mysql_thread_end();
    }

private:
    void Add(int fd, uint32_t events, Watch* watch) {
        epoll_event e{};
        e.events = events;
        e.data.ptr = watch;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
    }

    void Accept() {
        for (;;) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;  // EAGAIN: all taken; anything else: let the next edge retry
            auto c = std::make_unique<Connection>();
            c->client = fd;
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            try {
                c->db = zelto::bench::Raw(server_, database_);  // blocking connect: outside the steady state
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                continue;  // the connection's destructor closes the client
            }
            mysql_options(c->db, MYSQL_OPT_NONBLOCK, nullptr);
            Add(fd, EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET, &c->client_watch);
            Add(mysql_get_socket(c->db), EPOLLIN | EPOLLOUT | EPOLLET, &c->db_watch);
            live_.emplace(c.get(), std::move(c));
        }
    }

    void Close(Connection& c) {
        c.closed = true;
        dead_.push_back(&c);
    }

    void OnClient(Connection& c, uint32_t events) {
        if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
            char buffer[4096];
            for (;;) {
                const ssize_t n = read(c.client, buffer, sizeof buffer);
                if (n > 0) { c.in.append(buffer, static_cast<size_t>(n)); continue; }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && errno == EAGAIN) break;
                return Close(c);  // peer closed, or an error
            }
            if (c.in.size() > 65536) return Close(c);  // no request is that long
        }
        if ((events & EPOLLOUT) && c.answering) Send(c);
        Next(c);
    }

    void OnDb(Connection& c, uint32_t events) {
        int ready = 0;
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) ready |= MYSQL_WAIT_READ;
        if (events & EPOLLOUT) ready |= MYSQL_WAIT_WRITE;
        if (c.stage == Stage::Idle) {
            if (events & (EPOLLHUP | EPOLLERR)) Close(c);  // the database server went away
            return;
        }
        if (!(ready & c.waiting)) return;
        Step(c, c.stage == Stage::Query ? mysql_real_query_cont(&c.query_error, c.db, ready)
                                        : mysql_store_result_cont(&c.result, c.db, ready));
        Next(c);
    }

    // Starts the next whole request once the last one is answered and sent.
    void Next(Connection& c) {
        while (!c.closed && c.stage == Stage::Idle && !c.answering) {
            const size_t end = c.in.find("\r\n\r\n");
            if (end == std::string::npos) return;
            c.in.erase(0, end + 4);
            c.stage = Stage::Query;
            Step(c, mysql_real_query_start(&c.query_error, c.db, kTablesSql, std::strlen(kTablesSql)));
        }
    }

    // Carries the query on from a finished call of the library (status 0) or
    // notes what it waits for.
    void Step(Connection& c, int status) {
        for (; status == 0; ) {
            if (c.stage == Stage::Query) {
                if (c.query_error) return Fail(c);
                c.stage = Stage::Store;
                status = mysql_store_result_start(&c.result, c.db);
                continue;
            }
            if (!c.result) return Fail(c);
            ReadRows(c.result);
            mysql_free_result(c.result);
            c.result = nullptr;
            c.stage = Stage::Idle;
            c.answering = true;
            c.sent = 0;
            return Send(c);
        }
        c.waiting = status;
    }

    void Fail(Connection& c) {
        std::fprintf(stderr, "query: %s\n", mysql_error(c.db));
        Close(c);
    }

    // Every row and every field's length, as a service building an answer would.
    void ReadRows(MYSQL_RES* result) {
        const unsigned fields = mysql_num_fields(result);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            for (unsigned f = 0; f < fields; ++f) bytes_read_ += lengths[f] + (row[f] ? 1 : 0);
        }
    }

    // The rest of the answer in one sendmsg; what the socket does not take
    // waits for EPOLLOUT.
    void Send(Connection& c) {
        const size_t head = answer_.head.size();
        while (c.sent < answer_.Size()) {
            iovec parts[2];
            int count = 0;
            if (c.sent < head) parts[count++] = {const_cast<char*>(answer_.head.data()) + c.sent, head - c.sent};
            const size_t from = c.sent < head ? 0 : c.sent - head;
            parts[count++] = {const_cast<char*>(answer_.body.data()) + from, answer_.body.size() - from};
            msghdr message{};
            message.msg_iov = parts;
            message.msg_iovlen = count;
            const ssize_t n = sendmsg(c.client, &message, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return;
            if (n < 0) return Close(c);
            c.sent += static_cast<size_t>(n);
        }
        c.answering = false;
    }

    const zelto::bench::Server server_;
    const int listener_;
    const std::string& database_;
    const Answer& answer_;
    const int epoll_;
    Watch listen_watch_{Watch::Listen};
    Watch stop_watch_{Watch::Stop};
    std::unordered_map<Connection*, std::unique_ptr<Connection>> live_;
    std::vector<Connection*> dead_;
    unsigned long bytes_read_ = 0;
};

// A non-blocking listening socket on 127.0.0.1:port that shares its port.
int Listen(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1024) != 0) {
        std::perror("listen");
        std::exit(1);
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s <database> <answer file> [threads=4]\n", argv[0]);
        return 2;
    }
    const std::string database = argv[1];
    std::ifstream file(argv[2], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    Answer answer;
    answer.body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    answer.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                  std::to_string(answer.body.size()) + "\r\n\r\n";
    const int threads = argc == 4 ? std::max(1, std::atoi(argv[3])) : 4;

    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);  // the workers inherit the mask
    mysql_library_init(0, nullptr, nullptr);

    std::vector<int> listeners{Listen(0)};
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(listeners[0], reinterpret_cast<sockaddr*>(&bound), &length);
    const uint16_t port = ntohs(bound.sin_port);
    for (int t = 1; t < threads; ++t) listeners.push_back(Listen(port));

    const int stop = eventfd(0, EFD_CLOEXEC);
    std::vector<std::thread> workers;
    for (int listener : listeners)
        workers.emplace_back([&, listener] { Worker(listener, stop, database, answer).Run(); });
    std::printf("port %u database %s\n", static_cast<unsigned>(port), database.c_str());
    std::fflush(stdout);

    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    const uint64_t one = 1;
    if (write(stop, &one, sizeof one) != sizeof one) return 1;  // level-triggered: every worker sees it
    for (auto& w : workers) w.join();
    close(stop);
    mysql_library_end();
    return 0;
}
