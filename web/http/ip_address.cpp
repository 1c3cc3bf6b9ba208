/*
 * Converts between socket addresses, literal text and the 16-byte IpAddress form. IPv4 is kept as
 * the IPv4-mapped prefix (ten zero bytes, then two 0xff bytes) followed by its four octets.
 */
#include "web/http/ip_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace zelto::http {

namespace {
constexpr uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
}

// True exactly when the first 12 bytes match kMappedPrefix, so an IPv6 address written as
// ::ffff:a.b.c.d is also treated, and printed, as IPv4.
bool IpAddress::IsV4() const { return std::memcmp(bytes.data(), kMappedPrefix, 12) == 0; }

std::string IpAddress::ToString() const {
    char text[INET6_ADDRSTRLEN];
    if (IsV4()) {
        // Formatted by hand: inet_ntop goes through the printf machinery,
        // and every connection asks for its peer's address.
        char* out = text;
        for (int i = 12; i < 16; ++i) {
            unsigned octet = bytes[i];
            // Leading zeros are skipped by comparing against 100 and 10: octet 205 gives '2', then
            // 205/10%10 = 0, then '5'; octet 7 gives only '7'.
            if (octet >= 100) *out++ = static_cast<char>('0' + octet / 100);
            if (octet >= 10) *out++ = static_cast<char>('0' + octet / 10 % 10);
            *out++ = static_cast<char>('0' + octet % 10);
            if (i < 15) *out++ = '.';
        }
        return std::string(text, out);
    } else {
        inet_ntop(AF_INET6, bytes.data(), text, sizeof text);
    }
    return text;
}

IpAddress IpAddress::FromSockaddr(const sockaddr* address, uint16_t* port) {
    IpAddress result;
    // A family other than AF_INET or AF_INET6 leaves the all-zero address and reports port 0.
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        std::memcpy(result.bytes.data(), kMappedPrefix, 12);
        std::memcpy(result.bytes.data() + 12, &v4->sin_addr, 4);
        if (port) *port = ntohs(v4->sin_port);
    } else if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        std::memcpy(result.bytes.data(), &v6->sin6_addr, 16);
        if (port) *port = ntohs(v6->sin6_port);
    } else if (port) {
        *port = 0;
    }
    return result;
}

bool IpAddress::Parse(std::string_view text, IpAddress& out) {
    char buffer[INET6_ADDRSTRLEN + 1];
    // inet_pton needs a NUL-terminated string, so the text is copied into a stack buffer; text too
    // long for any address literal is rejected before the copy.
    if (text.size() >= sizeof buffer) return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    IpAddress result;
    // IPv4 is tried first and written straight into the last four bytes; `out` is assigned only on
    // success, so it is left untouched when both parses fail.
    if (inet_pton(AF_INET, buffer, result.bytes.data() + 12) == 1) {
        std::memcpy(result.bytes.data(), kMappedPrefix, 12);
    } else if (inet_pton(AF_INET6, buffer, result.bytes.data()) != 1) {
        return false;
    }
    out = result;
    return true;
}

}  // namespace zelto::http
