#include "web/http/session_id.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zelto::http {

namespace {

// Ids use the 64 characters that need no quoting in a cookie; each carries 6 bits.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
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

}  // namespace

bool PackSessionId(std::string_view id, PackedId& out) {
    if (id.size() != kSessionIdLength) return false;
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

std::string UnpackSessionId(const PackedId& id) {
    std::string text(kSessionIdLength, ' ');
    for (size_t i = 0; i < 10; ++i) text[i] = kAlphabet[(id.low >> (6 * i)) & 63];
    for (size_t i = 10; i < 15; ++i) text[i] = kAlphabet[(id.high >> (6 * (i - 10))) & 63];
    return text;
}

// Random bits from the kernel's cryptographic generator, drawn in blocks so
// that a session costs one system call in kIdsPerDraw. The generator takes no
// lock in this process (OpenSSL's takes a process-wide one on every call), so
// threads making sessions at once never wait on each other for it.
constexpr size_t kIdsPerDraw = 64;
constexpr size_t kIdBytes = 12;

void DrawRandomBytes(unsigned char* out, size_t size) {
    while (size > 0) {
        ssize_t n = ::getrandom(out, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("random generator failed");
        out += n;
        size -= static_cast<size_t>(n);
    }
}

PackedId RandomSessionId() {
    thread_local unsigned char pool[kIdsPerDraw * kIdBytes];
    thread_local size_t used = sizeof pool;
    if (used == sizeof pool) {
        DrawRandomBytes(pool, sizeof pool);
        used = 0;
    }
    PackedId id;
    std::memcpy(&id.low, pool + used, 8);
    std::memcpy(&id.high, pool + used + 8, 4);
    // The bytes of an id given out leave the pool.
    std::memset(pool + used, 0, kIdBytes);
    used += kIdBytes;
    id.low &= kLowMask;
    id.high &= kHighMask;
    return id;
}

}  // namespace zelto::http
