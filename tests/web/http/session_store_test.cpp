#include "web/http/session_store.h"

#include <gtest/gtest.h>

#include <set>

namespace zelto::http {
namespace {

IpAddress Address(const char* text) {
    IpAddress address;
    EXPECT_TRUE(IpAddress::Parse(text, address));
    return address;
}

TEST(SessionStoreTest, SessionIsBoundToItsClientAddressAndLapses) {
    SessionStore store(std::chrono::milliseconds(1000));
    IpAddress first = Address("127.0.0.1");
    std::string id = store.Create(first, 100);
    ASSERT_EQ(id.size(), 15u);
    EXPECT_TRUE(store.Touch(id, first, 900));
    EXPECT_FALSE(store.Touch(id, Address("127.0.0.2"), 900));
    EXPECT_TRUE(store.Touch(id, first, 1800));   // last use was 900
    EXPECT_FALSE(store.Touch(id, first, 2800));  // 1000 ms unused
    EXPECT_EQ(store.Sweep(2800), 1u);
    EXPECT_EQ(store.size(), 0u);
}

}  // namespace
}  // namespace zelto::http
