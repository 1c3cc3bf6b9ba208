// HTTP sessions of one listening endpoint. A session is an id of 15 random
// characters bound to the client address that started it, and the time of its
// last use; it holds no values. Sessions unused for the time-out lapse; the
// server sweeps them every second. Clients that never send their cookie back
// start a session with every request, so the store holds at most a set number
// of sessions: past it, the least recently used lapse first.
//
// The store is built for many connection threads and very many sessions:
// records of 32 bytes in open-addressing tables, sharded by bits of the id,
// one lock per shard, each shard keeping its sessions in order of use. When
// threads make sessions at once past the cap, each lapses one of the least
// recently used few; one thread alone lapses exactly the least recently used.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "web/http/ip_address.h"
#include "web/http/session_id.h"

namespace zelto::http {

class Request;
class Response;

class SessionStore {
public:
    static constexpr size_t kIdLength = kSessionIdLength;
    // Milliseconds of a monotonic clock, wrapping: only differences count.
    using Ticks = uint32_t;

    // The most sessions a store holds when nothing else is said:
    // ZELTO_HTTP_MAX_SESSIONS (at least 1), else 100,000.
    static size_t DefaultCapacity();

    // Time-outs up to 24 days.
    explicit SessionStore(std::chrono::milliseconds timeout = std::chrono::milliseconds(600000),
                          size_t capacity = DefaultCapacity());
    ~SessionStore();
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    std::chrono::milliseconds timeout() const { return std::chrono::milliseconds(timeout_ms_); }
    void set_timeout(std::chrono::milliseconds timeout);
    size_t capacity() const { return capacity_.load(std::memory_order_relaxed); }
    // At least 1; sessions beyond a lowered cap lapse now, least recently used first.
    void set_capacity(size_t capacity);

    // When `id` names a live session of client `address`, marks it used now and
    // returns true.
    bool Touch(std::string_view id, const IpAddress& address) { return TouchAt(id, address, nullptr); }
    bool Touch(std::string_view id, const IpAddress& address, Ticks now) { return TouchAt(id, address, &now); }
    // Creates a session for `address` and returns its id; ids are drawn from a
    // cryptographic generator, again while they collide with a live one. When
    // that takes the store past its capacity, the session unused for the
    // longest time lapses (never the new one).
    std::string Create(const IpAddress& address) { return CreateAt(address, nullptr); }
    std::string Create(const IpAddress& address, Ticks now) { return CreateAt(address, &now); }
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
    // Shards held by other threads that a lapse passes over before it waits.
    static constexpr int kMaxBusyShards = 3;
    bool Lapsed(Ticks last_use, Ticks now) const;
    // Without a time given, the clock is read under the shard's lock, so that
    // a shard's order of use is also the order of its times of use and a
    // sweep stops at its first live session.
    bool TouchAt(std::string_view id, const IpAddress& address, const Ticks* now);
    std::string CreateAt(const IpAddress& address, const Ticks* now);
    // Makes one place under the capacity: the least recently used session of
    // all shards lapses, other than the one just made (its packed id). Returns
    // whether one did; the caller counts it.
    bool LapseLeastRecentlyUsed(uint64_t spared_low, uint32_t spared_high);
    // The shard whose least recently used session is the oldest, leaving out
    // those of the bits of `passed_over`; kShardCount when all are empty.
    size_t OldestShard(uint64_t passed_over) const;
    uint32_t timeout_ms_;
    std::atomic<size_t> capacity_;
    std::atomic<size_t> count_{0};
    std::unique_ptr<Shard[]> shards_;
    // Per shard: its least recently used session's time of last use (with
    // bit 32 set), 0 when the shard is empty; read without the shard's lock
    // to pick where the next session to lapse lives.
    std::unique_ptr<std::atomic<uint64_t>[]> oldest_use_;
};

// The session step of a context with automatic sessions: when the request
// belongs to no live session, creates one for its client address in the store
// of its endpoint, attaches the id to the request and adds the cookie
// "IDHTTPSESSIONID" with path "/" to the response. Returns true when it made
// one; does nothing when the request has no store (sessions off).
bool StartSession(Request& request, Response& response);

}  // namespace zelto::http
