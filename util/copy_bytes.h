// Copies of a few bytes, the length known only when running: up to 32 bytes
// as two overlapping moves of a fixed size, which the compiler turns into a
// pair of loads and stores, rather than a call to memcpy. Field values, keys
// and the texts of result rows are mostly that short.
#pragma once

#include <cstddef>
#include <cstring>

namespace zelto {

inline void CopyBytes(char* to, const char* from, size_t n) {
    if (n > 32) {
        std::memcpy(to, from, n);
    } else if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

}  // namespace zelto
