#include "util/version.h"

#include <cstring>
#include <fstream>
#include <vector>

#ifndef ZELTO_VERSION
#define ZELTO_VERSION "0.0.0.0"
#endif

// The stamp itself. The library's link options keep it in every executable
// (the linker is told the symbol is needed), and the section keeps it apart
// from ordinary constants.
extern "C" __attribute__((used, section(".zelto_version"))) const char zelto_file_version_stamp[] =
    "ZELTO_FILEVERSION=" ZELTO_VERSION;

namespace zelto {

namespace {

constexpr std::string_view kMarker = "ZELTO_FILEVERSION=";
// Four numbers up to 65535, three dots and the zero byte fit in this many bytes.
constexpr size_t kMaxVersionBytes = 4 * 5 + 3 + 1;

// Reads "a[.b[.c[.d]]]" followed by a zero byte; empty when the bytes are not a stamp.
std::string ParseStamp(const char* p, size_t available) {
    unsigned parts[4] = {0, 0, 0, 0};
    int count = 0;
    size_t i = 0;
    while (count < 4) {
        size_t digits = 0;
        unsigned long value = 0;
        while (i < available && p[i] >= '0' && p[i] <= '9' && digits < 5) {
            value = value * 10 + static_cast<unsigned>(p[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || value > 65535) return {};
        parts[count++] = static_cast<unsigned>(value);
        if (i < available && p[i] == '.' && count < 4) {
            ++i;
            continue;
        }
        break;
    }
    if (i >= available || p[i] != '\0') return {};
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
           std::to_string(parts[3]);
}

}  // namespace

std::string FileVersion(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    constexpr size_t kChunk = 1 << 20;
    const size_t keep = kMarker.size() + kMaxVersionBytes;
    std::vector<char> buffer(kChunk + keep);
    size_t held = 0;  // bytes carried over from the previous chunk
    for (;;) {
        in.read(buffer.data() + held, static_cast<std::streamsize>(kChunk));
        size_t got = static_cast<size_t>(in.gcount());
        size_t size = held + got;
        bool at_end = got < kChunk;
        size_t searched_to = 0;
        const char* base = buffer.data();
        while (true) {
            const void* hit = memmem(base + searched_to, size - searched_to, kMarker.data(), kMarker.size());
            if (!hit) break;
            size_t at = static_cast<size_t>(static_cast<const char*>(hit) - base);
            size_t after = at + kMarker.size();
            // A marker too close to the end of the buffer is looked at again with the next chunk.
            if (!at_end && size - after < kMaxVersionBytes) break;
            std::string version = ParseStamp(base + after, size - after);
            if (!version.empty()) return version;
            searched_to = at + 1;
        }
        if (at_end) return {};
        size_t carry = std::min(keep, size);
        std::memmove(buffer.data(), buffer.data() + size - carry, carry);
        held = carry;
    }
}

std::string ProgramVersion() {
    static const std::string version = FileVersion("/proc/self/exe");
    return version;
}

std::string BuildVersion() { return ParseStamp(zelto_file_version_stamp + kMarker.size(), kMaxVersionBytes); }

}  // namespace zelto
