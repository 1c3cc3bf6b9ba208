// HTTP sessions of one listening endpoint. A session is an id of 15 random
// characters bound to the client address that started it, and the time of its
// last use; it holds no values. Sessions unused for the time-out lapse; the
// server sweeps them every second.
//
// The store is built for many connection threads and very many sessions (one
// per cookie-less request and period): records of 24 bytes in open-addressing
// tables, sharded by bits of the id, one lock per shard.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "web/http/ip_address.h"

namespace zelto::http {

class Request;
class Response;

class SessionStore {
public:
    static constexpr size_t kIdLength = 15;
    // Milliseconds of a monotonic clock, wrapping: only differences count.
    using Ticks = uint32_t;

    // Time-outs up to 24 days.
    explicit SessionStore(std::chrono::milliseconds timeout = std::chrono::milliseconds(600000));
    ~SessionStore();
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    std::chrono::milliseconds timeout() const { return std::chrono::milliseconds(timeout_ms_); }
    void set_timeout(std::chrono::milliseconds timeout);

    // When `id` names a live session of client `address`, marks it used now and
    // returns true.
    bool Touch(std::string_view id, const IpAddress& address) { return Touch(id, address, Now()); }
    bool Touch(std::string_view id, const IpAddress& address, Ticks now);
    // Creates a session for `address` and returns its id; ids are drawn from a
    // cryptographic generator, again while they collide with a live one.
    std::string Create(const IpAddress& address) { return Create(address, Now()); }
    std::string Create(const IpAddress& address, Ticks now);
    // Discards every session unused for the time-out; returns how many.
    size_t Sweep() { return Sweep(Now()); }
    size_t Sweep(Ticks now);

    size_t size() const;
    // Bytes the tables hold (for the memory benchmark).
    size_t MemoryBytes() const;
    void Clear();

    static Ticks Now();

private:
    struct Shard;
    static constexpr size_t kShardCount = 64;
    bool Lapsed(Ticks last_use, Ticks now) const;
    uint32_t timeout_ms_;
    std::unique_ptr<Shard[]> shards_;
};

// The session step of a context with automatic sessions: when the request
// belongs to no live session, creates one for its client address in the store
// of its endpoint, attaches the id to the request and adds the cookie
// "IDHTTPSESSIONID" with path "/" to the response. Returns true when it made
// one; does nothing when the request has no store (sessions off).
bool StartSession(Request& request, Response& response);

}  // namespace zelto::http
