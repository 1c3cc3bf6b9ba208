#include "web/http/session_store.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "util/adaptive_mutex.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto::http {

namespace {

constexpr uint32_t kOccupied = 1u << 31;

// The client address as 8 bytes: an IPv4 address itself (with the top bit set),
// an IPv6 address as a keyed 63-bit digest. The key is drawn once per process and
// never leaves it, so a foreign address cannot be made to match on purpose.
uint64_t AddressKey(const IpAddress& address) {
    if (address.IsV4()) {
        uint32_t v4;
        std::memcpy(&v4, address.bytes.data() + 12, 4);
        return (uint64_t{1} << 63) | v4;
    }
    static const std::array<uint64_t, 2> key = [] {
        std::array<uint64_t, 2> k{};
        DrawRandomBytes(reinterpret_cast<unsigned char*>(k.data()), sizeof k);
        return k;
    }();
    uint64_t words[2];
    std::memcpy(words, address.bytes.data(), 16);
    auto mix = [](uint64_t h) {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return h;
    };
    uint64_t h = mix(key[0] ^ words[0]);
    h = mix(h ^ words[1] ^ key[1]);
    h = mix(h ^ key[0]);
    return h & ~(uint64_t{1} << 63);
}

constexpr uint32_t kNoSlot = UINT32_MAX;

// 32 bytes: the id (the occupied flag in the top bit of `high`), the time of
// last use, the client address key, and the slots of the sessions of the same
// shard used just before and just after it.
struct Record {
    uint64_t low;
    uint32_t high;  // kOccupied | id bits; 0 = empty slot
    SessionStore::Ticks last_use;
    uint64_t address;
    uint32_t older;
    uint32_t newer;
};
static_assert(sizeof(Record) == 32);

// Tables grow by a quarter once they are 80% full, which keeps them between 64%
// and 80% full: the size of a session stays near 45 bytes.
constexpr size_t kMinSlots = 16;
constexpr size_t kMaxLoadPercent = 80;

constexpr uint64_t kHasOldest = uint64_t{1} << 32;

size_t CapacityFromEnvironment() {
    const char* text = std::getenv("ZELTO_HTTP_MAX_SESSIONS");
    std::string_view v(text ? text : "");
    size_t value = 0;
    auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (v.empty() || error != std::errc() || end != v.data() + v.size() || value < 1) return 100000;
    return value;
}

}  // namespace

// Another thread may have used a record after `now` was read: such a record is
// younger than now, never lapsed, hence the signed difference.
bool SessionStore::Lapsed(Ticks last_use, Ticks now) const {
    return static_cast<int32_t>(now - last_use) >= static_cast<int32_t>(timeout_ms_);
}

// A cache line of its own each, so that threads working in neighbouring shards
// do not take the line from under each other.
struct alignas(64) SessionStore::Shard {
    AdaptiveMutex mutex;
    std::vector<Record> slots;  // open addressing, linear probing, any size
    size_t count = 0;
    // Both ends of the shard's sessions in order of use.
    uint32_t oldest = kNoSlot;
    uint32_t newest = kNoSlot;
    // Whether the order of use is also that of the times of use (oldest
    // first): then a sweep walks from the oldest end and stops at the first
    // live session, rather than looking at every slot. Only times given by
    // the caller (tests) can break it; an empty shard is in order again.
    bool in_time_order = true;

    // The home slot of an id: its random low bits scaled onto the table.
    size_t Home(uint64_t low) const { return static_cast<size_t>((uint64_t(uint32_t(low)) * slots.size()) >> 32); }
    size_t Next(size_t i) const { return i + 1 == slots.size() ? 0 : i + 1; }

    // The slot holding `id`, or the empty slot where it would go.
    size_t Probe(const PackedId& id) const {
        size_t i = Home(id.low);
        uint32_t high = id.high | kOccupied;
        while (slots[i].high != 0) {
            if (slots[i].high == high && slots[i].low == id.low) return i;
            i = Next(i);
        }
        return i;
    }

    // A session is about to be used (or made) at `now`: is it still the newest in time?
    void NoteUse(Ticks now) {
        if (newest != kNoSlot && static_cast<int32_t>(now - slots[newest].last_use) < 0) in_time_order = false;
    }

    // Puts the record at slot i at the newest end of the order.
    void LinkNewest(size_t i) {
        Record& record = slots[i];
        record.older = newest;
        record.newer = kNoSlot;
        if (newest != kNoSlot) slots[newest].newer = static_cast<uint32_t>(i);
        else oldest = static_cast<uint32_t>(i);
        newest = static_cast<uint32_t>(i);
    }

    void Unlink(size_t i) {
        const Record& record = slots[i];
        if (record.older != kNoSlot) slots[record.older].newer = record.newer;
        else oldest = record.newer;
        if (record.newer != kNoSlot) slots[record.newer].older = record.older;
        else newest = record.older;
    }

    // The record now at slot i came from another slot: its neighbours follow.
    void Moved(size_t i) {
        const Record& record = slots[i];
        if (record.older != kNoSlot) slots[record.older].newer = static_cast<uint32_t>(i);
        else oldest = static_cast<uint32_t>(i);
        if (record.newer != kNoSlot) slots[record.newer].older = static_cast<uint32_t>(i);
        else newest = static_cast<uint32_t>(i);
    }

    // Rebuilds the table at another size, keeping the order of use.
    void Resize(size_t capacity) {
        std::vector<Record> old = std::move(slots);
        slots.assign(capacity, Record{});
        uint32_t from = oldest;
        oldest = newest = kNoSlot;
        while (from != kNoSlot) {
            const Record& record = old[from];
            size_t i = Home(record.low);
            while (slots[i].high != 0) i = Next(i);
            slots[i] = record;
            LinkNewest(i);
            from = record.newer;
        }
    }

    void GrowIfFull() {
        if ((count + 1) * 100 <= slots.size() * kMaxLoadPercent) return;
        Resize(std::max(kMinSlots, slots.size() + slots.size() / 4));
    }

    // Removes slot i and shifts the rest of its cluster back (no tombstones).
    void Erase(size_t i) {
        Unlink(i);
        size_t hole = i;
        size_t j = i;
        for (;;) {
            j = Next(j);
            if (slots[j].high == 0) break;
            size_t home = Home(slots[j].low);
            // Move j into the hole when its home does not lie in (hole, j].
            bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (!between) {
                slots[hole] = slots[j];
                Moved(hole);
                hole = j;
            }
        }
        slots[hole] = Record{};
        if (--count == 0) in_time_order = true;
    }

    // What the store's oldest-use table says of this shard.
    uint64_t OldestUse() const { return oldest == kNoSlot ? 0 : kHasOldest | slots[oldest].last_use; }
};

size_t SessionStore::DefaultCapacity() { return CapacityFromEnvironment(); }

SessionStore::SessionStore(std::chrono::milliseconds timeout, size_t capacity)
    : timeout_ms_(static_cast<uint32_t>(timeout.count())),
      capacity_(std::max<size_t>(capacity, 1)),
      shards_(new Shard[kShardCount]),
      oldest_use_(new std::atomic<uint64_t>[kShardCount]) {
    for (size_t s = 0; s < kShardCount; ++s) oldest_use_[s].store(0, std::memory_order_relaxed);
}

SessionStore::~SessionStore() = default;

void SessionStore::set_timeout(std::chrono::milliseconds timeout) { timeout_ms_ = static_cast<uint32_t>(timeout.count()); }

void SessionStore::set_capacity(size_t capacity) {
    capacity_.store(std::max<size_t>(capacity, 1), std::memory_order_relaxed);
    while (count_.load() > this->capacity()) {
        if (!LapseLeastRecentlyUsed(0, 0)) break;  // nothing left to lapse
        count_.fetch_sub(1);
    }
}

SessionStore::Ticks SessionStore::Now() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<Ticks>(ms.count());
}

bool SessionStore::TouchAt(std::string_view id, const IpAddress& address, const Ticks* given_now) {
    PackedId packed;
    if (!PackSessionId(id, packed)) return false;
    const uint64_t address_key = AddressKey(address);
    const size_t s = packed.high & (kShardCount - 1);
    Shard& shard = shards_[s];
    std::lock_guard lock(shard.mutex);
    if (shard.count == 0) return false;
    size_t i = shard.Probe(packed);
    Record& record = shard.slots[i];
    if (record.high == 0) return false;
    const Ticks now = given_now ? *given_now : Now();
    if (Lapsed(record.last_use, now)) return false;  // not yet swept
    if (record.address != address_key) return false;
    shard.NoteUse(now);
    record.last_use = now;
    const bool was_oldest = shard.oldest == i;
    if (shard.newest != i) {
        shard.Unlink(i);
        shard.LinkNewest(i);
    }
    if (was_oldest) oldest_use_[s].store(shard.OldestUse(), std::memory_order_relaxed);
    return true;
}

std::string SessionStore::CreateAt(const IpAddress& address, const Ticks* given_now) {
    const uint64_t address_key = AddressKey(address);
    for (;;) {
        PackedId packed = RandomSessionId();
        const size_t s = packed.high & (kShardCount - 1);
        Shard& shard = shards_[s];
        {
            std::lock_guard lock(shard.mutex);
            shard.GrowIfFull();
            size_t i = shard.Probe(packed);
            if (shard.slots[i].high != 0) continue;  // the id is taken: draw again
            const Ticks now = given_now ? *given_now : Now();
            shard.NoteUse(now);
            shard.slots[i] = Record{packed.low, packed.high | kOccupied, now, address_key, kNoSlot, kNoSlot};
            shard.LinkNewest(i);
            if (++shard.count == 1) oldest_use_[s].store(shard.OldestUse(), std::memory_order_relaxed);
        }
        const uint32_t spared_high = packed.high | kOccupied;
        // At the cap, as under a flood of cookie-less requests, the new session
        // takes the place of the one it lapses and the count stays: threads
        // making sessions at once do not all write the one shared counter.
        if (count_.load(std::memory_order_relaxed) >= capacity() && LapseLeastRecentlyUsed(packed.low, spared_high)) {
            return UnpackSessionId(packed);
        }
        if (count_.fetch_add(1) + 1 > capacity() && LapseLeastRecentlyUsed(packed.low, spared_high)) count_.fetch_sub(1);
        return UnpackSessionId(packed);
    }
}

bool SessionStore::LapseLeastRecentlyUsed(uint64_t spared_low, uint32_t spared_high) {
    static_assert(kShardCount <= 64, "the shards passed over are bits of a uint64_t");
    // Threads making sessions at once all look for the same oldest shard.
    // Rather than queue on its lock, a thread that finds it taken lapses the
    // oldest session of the next oldest shard: one of the few least recently
    // used of all. Past a few taken shards it waits for the oldest one.
    // Shards left out for the rest of the call: emptied by other threads
    // meanwhile, or holding only the spared session. Sessions made in the same
    // millisecond tie, so the threads drain the same few shards down to
    // nothing; each shard is looked at once at most, so a call fails only
    // when no shard has a session to lapse, and the count never stays over
    // the cap.
    uint64_t passed = 0;
    uint64_t busy_shards = 0;
    int busy = 0;
    for (;;) {
        const size_t chosen = OldestShard(passed | busy_shards);
        if (chosen == kShardCount) {
            if (busy_shards == 0) return false;
            busy_shards = 0;  // only taken shards are left: wait for one
            busy = kMaxBusyShards;
            continue;
        }
        Shard& shard = shards_[chosen];
        std::unique_lock lock(shard.mutex, std::try_to_lock);
        if (!lock.owns_lock()) {
            if (busy < kMaxBusyShards) {
                ++busy;
                busy_shards |= uint64_t{1} << chosen;
                continue;
            }
            lock.lock();
        }
        const uint32_t i = shard.oldest;
        // Empty now, or the new session came first in a shard that was empty.
        if (i == kNoSlot || (shard.slots[i].low == spared_low && shard.slots[i].high == spared_high)) {
            passed |= uint64_t{1} << chosen;
            continue;
        }
        shard.Erase(i);
        oldest_use_[chosen].store(shard.OldestUse(), std::memory_order_relaxed);
        return true;
    }
}

size_t SessionStore::OldestShard(uint64_t passed_over) const {
    size_t chosen = kShardCount;
    Ticks chosen_use = 0;
    for (size_t s = 0; s < kShardCount; ++s) {
        const uint64_t oldest = oldest_use_[s].load(std::memory_order_relaxed);
        if (oldest == 0 || (passed_over >> s & 1) != 0) continue;
        // Times of use wrap: only differences count.
        const Ticks use = static_cast<Ticks>(oldest);
        if (chosen == kShardCount || static_cast<int32_t>(use - chosen_use) < 0) {
            chosen = s;
            chosen_use = use;
        }
    }
    return chosen;
}

size_t SessionStore::Sweep(Ticks now) {
    size_t removed = 0;
    for (size_t s = 0; s < kShardCount; ++s) {
        Shard& shard = shards_[s];
        std::lock_guard lock(shard.mutex);
        if (shard.count == 0) continue;
        size_t removed_here = 0;
        if (shard.in_time_order) {
            // Oldest first: the first live session ends the walk.
            while (shard.oldest != kNoSlot && Lapsed(shard.slots[shard.oldest].last_use, now)) {
                shard.Erase(shard.oldest);
                ++removed_here;
            }
        } else {
            for (size_t i = 0; i < shard.slots.size();) {
                const Record& record = shard.slots[i];
                if (record.high != 0 && Lapsed(record.last_use, now)) {
                    shard.Erase(i);  // a later record may have moved into i: look at it again
                    ++removed_here;
                } else {
                    ++i;
                }
            }
        }
        // Give memory back once a table is less than a third full.
        if (shard.slots.size() > 64 && shard.count * 3 < shard.slots.size()) {
            shard.Resize(std::max(kMinSlots, shard.count * 100 / 70 + 1));
        }
        if (removed_here > 0) {
            oldest_use_[s].store(shard.OldestUse(), std::memory_order_relaxed);
            count_.fetch_sub(removed_here);
            removed += removed_here;
        }
    }
    return removed;
}

size_t SessionStore::size() const {
    size_t total = 0;
    for (size_t s = 0; s < kShardCount; ++s) {
        std::lock_guard lock(shards_[s].mutex);
        total += shards_[s].count;
    }
    return total;
}

size_t SessionStore::MemoryBytes() const {
    size_t total = sizeof(*this) + kShardCount * (sizeof(Shard) + sizeof(std::atomic<uint64_t>));
    for (size_t s = 0; s < kShardCount; ++s) {
        std::lock_guard lock(shards_[s].mutex);
        total += shards_[s].slots.capacity() * sizeof(Record);
    }
    return total;
}

void SessionStore::Clear() {
    for (size_t s = 0; s < kShardCount; ++s) {
        Shard& shard = shards_[s];
        std::lock_guard lock(shard.mutex);
        count_.fetch_sub(shard.count);
        shard.slots.clear();
        shard.slots.shrink_to_fit();
        shard.count = 0;
        shard.oldest = shard.newest = kNoSlot;
        shard.in_time_order = true;
        oldest_use_[s].store(0, std::memory_order_relaxed);
    }
}

bool StartSession(Request& request, Response& response) {
    SessionStore* store = request.session_store();
    if (store == nullptr || !request.session_id().empty()) return false;
    std::string id = store->Create(request.remote_ip());
    response.AddCookie(Cookie{std::string(kSessionCookieName), id, "/", true});
    request.set_session_id(std::move(id));
    return true;
}

}  // namespace zelto::http
