// The settings of one HTTP server and the addresses it listens on. Plain
// data, read by every layer of the server (server, I/O threads, connections,
// request reader); changed only while the server is not active.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zelto::http {

struct ServerSettings {
    // A connection serves further requests unless the client asks to close it.
    bool keep_alive = true;
    // HTTP sessions (cookie "IDHTTPSESSIONID"); created only by StartSession.
    bool sessions = true;
    std::chrono::milliseconds session_timeout{600000};
    // How often the server's housekeeping runs: the session sweep, the log's
    // windows, the work of HttpServer::SetHousekeeping.
    std::chrono::milliseconds session_sweep_interval{1000};

    size_t max_header_lines = 1024;
    size_t max_header_bytes = 64 * 1024;       // request line and header lines together
    uint64_t max_body_bytes = 64ull << 20;
    // The memory request bodies may hold at once across the server: each body
    // counts what it holds as its bytes arrive (never what its header
    // announces), until its handler returns. A body announced larger than the
    // whole of it is refused at once.
    uint64_t max_total_body_bytes = 256ull << 20;
    // The memory the bytes connections keep between reads may hold at once
    // across the server: unfinished request headers (and chunk lines, and
    // the start of a request sent behind another). A request that arrives in
    // one read keeps nothing; a client whose header would take this past its
    // limit is answered 503 and closed. 10,000 clients that each hold an
    // unfinished header of nearly max_header_bytes cost this much, not
    // 10,000 times max_header_bytes (bench/web-http/README.md).
    uint64_t max_total_header_bytes = 64ull << 20;
    size_t max_connections = 10000;

    // For the whole header of a request, from its first byte (from the
    // connection's start for the first request).
    std::chrono::milliseconds header_timeout{30000};
    // For each read of a body.
    std::chrono::milliseconds body_read_timeout{30000};
    // The body must keep arriving at the least rate: within each
    // receive_rate_window it must grow by min_receive_rate bytes a second of
    // that window (10 KiB in 10 s), counted from the body's start and then
    // from each time it did. What arrived before earns no credit: a client
    // that sent much quickly and then trickles a byte now and then is cut off
    // one window after its last good stretch, and cannot hold its connection
    // and its share of the body memory for long.
    uint64_t min_receive_rate = 1024;  // bytes per second; 0 = no least rate
    std::chrono::milliseconds receive_rate_window{10000};
    // Between two requests of a kept-alive connection.
    std::chrono::milliseconds idle_timeout{60000};
    // For each wait to write an answer to a client that does not read; and
    // the allowance of the answer's whole deadline.
    std::chrono::milliseconds send_timeout{60000};
    // The answer as a whole must go out within send_timeout plus one second
    // for every min_send_rate bytes sent: a client that reads a few bytes now
    // and then cannot hold its connection for long.
    uint64_t min_send_rate = 1024;  // bytes per second
    // How long stopping waits for requests in flight before it closes the
    // connections left, and then how long for handlers still running before it
    // abandons them (the process is expected to exit then).
    std::chrono::milliseconds stop_grace{30000};
    std::chrono::milliseconds stop_abandon_after{3000};

    // Stack of each worker thread (virtual; pages are committed as used).
    // Handlers run on it, so it matches the usual 8 MiB of a thread.
    size_t thread_stack_bytes = 8u << 20;
    // Threads that wait on the sockets and write the answers; 0 = one per CPU
    // the process may use, at most 4. Fixed while the server is active.
    size_t io_threads = 0;
    // The most worker threads (handlers running or waiting at once). While
    // requests wait and the workers are blocked (database, locks), more start
    // at once, up to this cap.
    size_t max_workers = 256;
    // A worker without a request for this long ends.
    std::chrono::milliseconds worker_idle_time{30000};
};

struct Binding {
    // An IP address literal or a host name; empty = every IPv4 address; an
    // address containing ":" is IPv6.
    std::string host;
    uint16_t port = 0;
};

}  // namespace zelto::http
