// Session ids: 15 characters of a cookie-safe alphabet, 6 bits each, drawn
// from the kernel's cryptographic generator and kept packed in 90 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelto::http {

inline constexpr size_t kSessionIdLength = 15;

// An id packed into 90 bits: `low` holds characters 0..9, `high` 10..14.
struct PackedId {
    uint64_t low;
    uint32_t high;
};

// False for a text that is not an id (wrong length or a foreign character).
bool PackSessionId(std::string_view id, PackedId& out);
std::string UnpackSessionId(const PackedId& id);

// A fresh random id. Throws std::runtime_error if the generator fails.
PackedId RandomSessionId();

// Fills `out` from the kernel's generator. Throws std::runtime_error if it fails.
void DrawRandomBytes(unsigned char* out, size_t size);

}  // namespace zelto::http
