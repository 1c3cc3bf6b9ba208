/*
 * Exercises a session store that ties each id to the client address that created it and lapses it
 * once it goes unused for its timeout, and then some header-value helpers. Most calls pass
 * explicit tick values to Create, Touch and Sweep, so each lapse falls at a known tick; Touch on a
 * live session moves its last use forward, and Sweep removes and counts the lapsed ones.
 */
#include "web/http/session_store.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "web/http/header_values.h"

namespace zelto::http {
namespace {

// A parse failure is recorded as a test failure, but the default address is still returned.
IpAddress Address(const char* text) {
    IpAddress address;
    EXPECT_TRUE(IpAddress::Parse(text, address)) << text;
    return address;
}

// Lapse is at exactly the timeout: last use 1800 plus 1000 gives 2800, so Touch fails there and
// Sweep(2800) removes that one session.
TEST(SessionStoreTest, SessionIsBoundToItsClientAddressAndLapses) {
    SessionStore store(std::chrono::milliseconds(1000));
    IpAddress first = Address("127.0.0.1");
    std::string id = store.Create(first, 100);
    EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z0-9_-]{15}")));
    EXPECT_TRUE(store.Touch(id, first, 900));
    EXPECT_FALSE(store.Touch(id, Address("127.0.0.2"), 900));
    // The IPv4-mapped form of a different IPv4 address is still refused.
    EXPECT_FALSE(store.Touch(id, Address("::ffff:127.0.0.2"), 900));
    EXPECT_TRUE(store.Touch(id, Address("::ffff:127.0.0.1"), 900));  // the same address
    EXPECT_TRUE(store.Touch(id, first, 1800));                        // last use was 900
    EXPECT_FALSE(store.Touch(id, first, 2800));                       // 1000 ms unused
    EXPECT_EQ(store.Sweep(2800), 1u);
    EXPECT_EQ(store.size(), 0u);
}

TEST(SessionStoreTest, Ipv6ClientsAndMalformedIds) {
    SessionStore store;
    std::string id = store.Create(Address("2001:db8::1"), 0);
    EXPECT_TRUE(store.Touch(id, Address("2001:db8::1"), 10));
    EXPECT_FALSE(store.Touch(id, Address("2001:db8::2"), 10));
    EXPECT_FALSE(store.Touch(id, Address("::1"), 10));
    // Empty, one short, one long, 15 characters outside the id alphabet, and 15 NUL bytes: none
    // may match.
    for (std::string bad : {std::string(), id.substr(0, 14), id + "x", std::string(15, '!'), std::string(15, '\0')}) {
        EXPECT_FALSE(store.Touch(bad, Address("2001:db8::1"), 10)) << bad;
    }
    std::string other = id;
    // Swapping the last character keeps the id well formed but unknown.
    other[14] = other[14] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(store.Touch(other, Address("2001:db8::1"), 10));
}

TEST(SessionStoreTest, ManySessionsSurviveGrowthAndPartialSweeps) {
    SessionStore store(std::chrono::milliseconds(1000));
    IpAddress address = Address("10.1.2.3");
    std::vector<std::string> ids;
    // Even indices are created at tick 0 and odd ones at 500, so half lapse at 1000 and half at
    // 1500.
    for (uint32_t i = 0; i < 50000; ++i) ids.push_back(store.Create(address, i % 2 == 0 ? 0 : 500));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(store.size(), ids.size());
    // Holds the average cost of a session under 48 bytes.
    EXPECT_LT(store.MemoryBytes() / ids.size(), 48u);
    // At 1200 the even ones (used at 0) have lapsed, the odd ones (500) live.
    EXPECT_EQ(store.Sweep(1200), 25000u);
    for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(store.Touch(ids[i], address, 1200), i % 2 == 1) << i;
    // The odd ones were touched at 1200, so they lapse at 2200 and not at 2199.
    EXPECT_EQ(store.Sweep(1200 + 999), 0u);
    EXPECT_EQ(store.Sweep(1200 + 1000), 25000u);
    EXPECT_EQ(store.size(), 0u);
    EXPECT_LT(store.MemoryBytes(), 100000u);  // tables give their memory back
}

TEST(SessionStoreTest, SweepOfSessionsOnTheClockTakesTheLapsedOnesOnly) {
    SessionStore store(std::chrono::milliseconds(10000));
    IpAddress address = Address("10.1.2.4");
    std::vector<std::string> ids;
    for (int i = 0; i < 4000; ++i) ids.push_back(store.Create(address));
    // Even ids get their last use 5000 ticks ahead; odd ones keep their creation time, so by later
    // + 5500 they are at least 10000 ticks old.
    const SessionStore::Ticks later = SessionStore::Now() + 5000;
    for (size_t i = 0; i < ids.size(); i += 2) ASSERT_TRUE(store.Touch(ids[i], address, later)) << i;
    EXPECT_EQ(store.Sweep(later + 5500), 2000u);
    // This touch moves the even ids' last use to later + 5500, so they lapse at later + 15500.
    for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(store.Touch(ids[i], address, later + 5500), i % 2 == 0) << i;
    EXPECT_EQ(store.Sweep(later + 15499), 0u);
    EXPECT_EQ(store.Sweep(later + 15500), 2000u);
    EXPECT_EQ(store.size(), 0u);
}

TEST(SessionStoreTest, ClockWrapsAround) {
    SessionStore store(std::chrono::milliseconds(1000));
    IpAddress address = Address("10.0.0.1");
    // 256 ticks below the wrap, so near_end + 600 comes out as 344; the age is still taken as 600.
    SessionStore::Ticks near_end = 0xFFFFFF00u;
    std::string id = store.Create(address, near_end);
    EXPECT_TRUE(store.Touch(id, address, near_end + 600));  // wrapped past zero
    EXPECT_EQ(store.Sweep(near_end + 1500), 0u);
    EXPECT_EQ(store.Sweep(near_end + 1600), 1u);
}

// Eight threads each create and at once touch 5000 sessions while a ninth sweeps; every touch must
// succeed and no sweep may remove any of the 40000.
TEST(SessionStoreTest, ManyThreadsAtOnce) {
    SessionStore store;
    IpAddress address = Address("10.0.0.9");
    std::vector<std::thread> threads;
    std::atomic<size_t> found = 0;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                std::string id = store.Create(address);
                found += store.Touch(id, address);
            }
        });
    }
    std::thread sweeper([&] {
        for (int i = 0; i < 50; ++i) store.Sweep();
    });
    for (auto& thread : threads) thread.join();
    sweeper.join();
    EXPECT_EQ(found.load(), 40000u);
    EXPECT_EQ(store.size(), 40000u);
}

TEST(HeaderValuesTest, ParametersAndDecoding) {
    EXPECT_EQ(HeaderParameter("multipart/form-data; boundary=abc", "boundary"), "abc");
    // Parameter names match regardless of case; a quoted value keeps its semicolon and space and
    // loses its escapes.
    EXPECT_EQ(HeaderParameter("multipart/form-data; BOUNDARY=\"a;b \\\"c\"; x=1", "boundary"), "a;b \"c");
    EXPECT_EQ(HeaderParameter("multipart/form-data; charset=x;boundary= q ", "boundary"), "q");
    EXPECT_EQ(HeaderParameter("multipart/form-data", "boundary"), "");
    EXPECT_EQ(HeaderParameter("multipart/form-data; boundary=", "boundary"), "");
    EXPECT_EQ(MediaTypeOf(" text/html ; charset=x"), "text/html");
    std::string out;
    // A path keeps "+"; a truncated or non-hex escape fails the whole decode.
    EXPECT_TRUE(PercentDecodePath("/a%2Fb%41+", out));
    EXPECT_EQ(out, "/a/bA+");
    EXPECT_FALSE(PercentDecodePath("/a%4", out));
    EXPECT_FALSE(PercentDecodePath("/a%G1", out));
    // Form decoding turns "+" into a space and leaves bad escapes as they are.
    FormDecode("a+b%20c%zz%4", out);
    EXPECT_EQ(out, "a b c%zz%4");
    // A lone 0xE1 byte becomes its two-byte UTF-8 form; text that is already UTF-8 is left
    // unchanged.
    out = "\xE1";
    NormalizeToUtf8(out);
    EXPECT_EQ(out, "\xC3\xA1");
    out = "\xC3\xA1";
    NormalizeToUtf8(out);
    EXPECT_EQ(out, "\xC3\xA1");
}

}  // namespace
}  // namespace zelto::http
