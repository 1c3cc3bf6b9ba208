// A client or local IP address in the fixed form the session records keep:
// 16 bytes, IPv4 addresses in their IPv4-mapped IPv6 form.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct sockaddr;

namespace zelto::http {

struct IpAddress {
    std::array<uint8_t, 16> bytes{};

    bool IsV4() const;
    // Dotted form for IPv4 ("127.0.0.1"), RFC 5952 form for IPv6 ("::1").
    std::string ToString() const;
    // From a socket address (AF_INET or AF_INET6); the port goes to *port when given.
    static IpAddress FromSockaddr(const sockaddr* address, uint16_t* port = nullptr);
    // From literal text; false when the text is no IP address.
    static bool Parse(std::string_view text, IpAddress& out);

    friend bool operator==(const IpAddress&, const IpAddress&) = default;
};

}  // namespace zelto::http
