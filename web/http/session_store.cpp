#include "web/http/session_store.h"

#include <openssl/rand.h>

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto::http {

namespace {

// Ids use the 64 characters that need no quoting in a cookie; each carries 6 bits.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr uint32_t kOccupied = 1u << 31;
constexpr uint64_t kLowMask = (uint64_t{1} << 60) - 1;   // characters 0..9
constexpr uint32_t kHighMask = (uint32_t{1} << 30) - 1;  // characters 10..14

int CharValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// An id packed into 90 bits: `low` holds characters 0..9, `high` 10..14.
struct PackedId {
    uint64_t low;
    uint32_t high;
};

bool Pack(std::string_view id, PackedId& out) {
    if (id.size() != SessionStore::kIdLength) return false;
    uint64_t low = 0;
    uint32_t high = 0;
    for (size_t i = 0; i < 10; ++i) {
        int v = CharValue(id[i]);
        if (v < 0) return false;
        low |= uint64_t(v) << (6 * i);
    }
    for (size_t i = 10; i < 15; ++i) {
        int v = CharValue(id[i]);
        if (v < 0) return false;
        high |= uint32_t(v) << (6 * (i - 10));
    }
    out = PackedId{low, high};
    return true;
}

std::string Unpack(const PackedId& id) {
    std::string text(SessionStore::kIdLength, ' ');
    for (size_t i = 0; i < 10; ++i) text[i] = kAlphabet[(id.low >> (6 * i)) & 63];
    for (size_t i = 10; i < 15; ++i) text[i] = kAlphabet[(id.high >> (6 * (i - 10))) & 63];
    return text;
}

// Random bits from OpenSSL's generator, drawn in blocks so a session costs one
// call in forty.
PackedId RandomId() {
    thread_local unsigned char pool[480];
    thread_local size_t used = sizeof pool;
    if (used + 12 > sizeof pool) {
        if (RAND_bytes(pool, sizeof pool) != 1) throw std::runtime_error("random generator failed");
        used = 0;
    }
    PackedId id;
    std::memcpy(&id.low, pool + used, 8);
    std::memcpy(&id.high, pool + used + 8, 4);
    std::memset(pool + used, 0, 12);
    used += 12;
    id.low &= kLowMask;
    id.high &= kHighMask;
    return id;
}

// 32 bytes: the id, the occupied flag in the top bit of `high`, the time of last
// use and the client address.
struct Record {
    uint64_t low;
    uint32_t high;  // kOccupied | id bits; 0 = empty slot
    SessionStore::Ticks last_use;
    std::array<uint8_t, 16> address;
};
static_assert(sizeof(Record) == 32);

}  // namespace

struct SessionStore::Shard {
    std::mutex mutex;
    std::vector<Record> slots;  // open addressing, linear probing; size is a power of two
    size_t count = 0;

    size_t Mask() const { return slots.size() - 1; }

    // The slot holding `id`, or the empty slot where it would go.
    size_t Probe(const PackedId& id) const {
        size_t mask = Mask();
        size_t i = id.low & mask;
        uint32_t high = id.high | kOccupied;
        while (slots[i].high != 0) {
            if (slots[i].high == high && slots[i].low == id.low) return i;
            i = (i + 1) & mask;
        }
        return i;
    }

    void Resize(size_t capacity) {
        std::vector<Record> old = std::move(slots);
        slots.assign(capacity, Record{});
        for (const Record& record : old) {
            if (record.high == 0) continue;
            size_t i = record.low & Mask();
            while (slots[i].high != 0) i = (i + 1) & Mask();
            slots[i] = record;
        }
    }

    // Removes slot i and shifts the rest of its cluster back (no tombstones).
    void Erase(size_t i) {
        size_t mask = Mask();
        size_t hole = i;
        size_t j = i;
        for (;;) {
            j = (j + 1) & mask;
            if (slots[j].high == 0) break;
            size_t home = slots[j].low & mask;
            // Move j into the hole when its home does not lie in (hole, j].
            bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (!between) {
                slots[hole] = slots[j];
                hole = j;
            }
        }
        slots[hole] = Record{};
        --count;
    }
};

SessionStore::SessionStore(std::chrono::milliseconds timeout)
    : timeout_ms_(static_cast<uint32_t>(timeout.count())), shards_(new Shard[kShardCount]) {}

SessionStore::~SessionStore() = default;

void SessionStore::set_timeout(std::chrono::milliseconds timeout) { timeout_ms_ = static_cast<uint32_t>(timeout.count()); }

SessionStore::Ticks SessionStore::Now() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<Ticks>(ms.count());
}

bool SessionStore::Touch(std::string_view id, const IpAddress& address, Ticks now) {
    PackedId packed;
    if (!Pack(id, packed)) return false;
    Shard& shard = shards_[packed.high & (kShardCount - 1)];
    std::lock_guard lock(shard.mutex);
    if (shard.count == 0) return false;
    size_t i = shard.Probe(packed);
    Record& record = shard.slots[i];
    if (record.high == 0) return false;
    if (static_cast<Ticks>(now - record.last_use) >= timeout_ms_) return false;  // lapsed, not yet swept
    if (record.address != address.bytes) return false;
    record.last_use = now;
    return true;
}

std::string SessionStore::Create(const IpAddress& address, Ticks now) {
    for (;;) {
        PackedId packed = RandomId();
        Shard& shard = shards_[packed.high & (kShardCount - 1)];
        std::lock_guard lock(shard.mutex);
        if ((shard.count + 1) * 4 > shard.slots.size() * 3) shard.Resize(shard.slots.empty() ? 16 : shard.slots.size() * 2);
        size_t i = shard.Probe(packed);
        if (shard.slots[i].high != 0) continue;  // the id is taken: draw again
        shard.slots[i] = Record{packed.low, packed.high | kOccupied, now, address.bytes};
        ++shard.count;
        return Unpack(packed);
    }
}

size_t SessionStore::Sweep(Ticks now) {
    size_t removed = 0;
    for (size_t s = 0; s < kShardCount; ++s) {
        Shard& shard = shards_[s];
        std::lock_guard lock(shard.mutex);
        if (shard.count == 0) continue;
        for (size_t i = 0; i < shard.slots.size();) {
            const Record& record = shard.slots[i];
            if (record.high != 0 && static_cast<Ticks>(now - record.last_use) >= timeout_ms_) {
                shard.Erase(i);  // a later record may have moved into i: look at it again
                ++removed;
            } else {
                ++i;
            }
        }
        if (shard.slots.size() > 64 && shard.count * 8 < shard.slots.size()) shard.Resize(shard.slots.size() / 2);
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
    size_t total = sizeof(*this) + kShardCount * sizeof(Shard);
    for (size_t s = 0; s < kShardCount; ++s) {
        std::lock_guard lock(shards_[s].mutex);
        total += shards_[s].slots.capacity() * sizeof(Record);
    }
    return total;
}

void SessionStore::Clear() {
    for (size_t s = 0; s < kShardCount; ++s) {
        std::lock_guard lock(shards_[s].mutex);
        shards_[s].slots.clear();
        shards_[s].slots.shrink_to_fit();
        shards_[s].count = 0;
    }
}

bool StartSession(Request& request, Response& response) {
    SessionStore* store = request.session_store();
    if (store == nullptr || !request.session_id().empty()) return false;
    std::string id = store->Create(request.remote_ip());
    response.AddCookie(Cookie{std::string(kSessionCookieName), id, "/"});
    request.set_session_id(std::move(id));
    return true;
}

}  // namespace zelto::http
