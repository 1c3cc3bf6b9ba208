/*
 * Checks that IpAddress writes each IPv4 and IPv6 address in its standard text form, both by
 * parsing canonical text and reading it back, and by comparing every IPv4 octet value against
 * inet_ntop.
 */
#include "web/http/ip_address.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace zelto::http {
namespace {

// Every case is already in canonical form (shortest IPv6 with "::", no leading zeros), so parse
// then ToString must reproduce it exactly.
TEST(IpAddressTest, TextIsTheStandardFormOfEachAddress) {
    const char* cases[] = {"0.0.0.0", "127.0.0.1", "10.0.0.5", "9.99.100.255", "255.255.255.255", "192.168.1.10",
                           "::1", "::", "2001:db8::ff00:42:8329", "fe80::1"};
    for (const char* text : cases) {
        IpAddress address;
        ASSERT_TRUE(IpAddress::Parse(text, address)) << text;
        EXPECT_EQ(address.ToString(), text);
    }
}

// Each octet value appears in three positions at once (as octet, as 255 - octet, and as octet
// again), so all 256 values in one, two and three digits are compared with the C library's text.
TEST(IpAddressTest, EveryIpv4OctetIsWrittenAsInetNtopWritesIt) {
    for (unsigned octet = 0; octet < 256; ++octet) {
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        const uint8_t bytes[4] = {static_cast<uint8_t>(octet), 7, static_cast<uint8_t>(255 - octet),
                                  static_cast<uint8_t>(octet)};
        std::memcpy(&v4.sin_addr, bytes, 4);
        char expected[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &v4.sin_addr, expected, sizeof expected);
        EXPECT_EQ(IpAddress::FromSockaddr(reinterpret_cast<sockaddr*>(&v4)).ToString(), expected);
    }
}

}  // namespace
}  // namespace zelto::http
