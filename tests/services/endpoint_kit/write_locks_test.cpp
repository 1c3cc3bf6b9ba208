// Write locks across two database sessions: a second writer of a record or
// of an outside key waits until the first lets go; keys the database
// compares as equal name one lock; other records and kinds never wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "services/endpoint_kit/write_locks.h"
#include "tests/services/endpoint_kit/kit_test_support.h"

namespace zelto::test {
namespace {

using namespace std::chrono_literals;

class WriteLocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitTestEnv();
        first_ = NewDatabaseConnection();
        second_ = NewDatabaseConnection();
    }
    // Whether the second session's lock had to wait for the first to let go:
    // the first holds its lock until the second has its own, or for a good
    // while when the second cannot have it.
    bool SecondWaits(const std::function<void(WriteLocks&)>& first_takes,
                     const std::function<void(WriteLocks&)>& second_takes) {
        std::atomic<bool> first_released{false};
        std::promise<void> second_locked;
        bool waited = false;
        auto first = std::make_unique<WriteLocks>(*first_, "pedido");
        first_takes(*first);
        std::thread second([&] {
            WriteLocks locks(*second_, "pedido");
            second_takes(locks);
            waited = first_released.load();
            second_locked.set_value();
        });
        second_locked.get_future().wait_for(1500ms);
        first_released = true;
        first.reset();
        second.join();
        return waited;
    }

    ConnectionPtr first_, second_;
};

TEST_F(WriteLocksTest, SecondWriterWaitsOnlyForTheSameLock) {
    const auto record = [](std::string id) { return [id](WriteLocks& l) { l.LockRecord(id); }; };
    const auto key = [](std::string kind, std::string k) { return [kind, k](WriteLocks& l) { l.LockKey(kind, k); }; };
    const struct {
        const char* why;
        std::function<void(WriteLocks&)> first, second;
        bool waits;
    } cases[] = {
        {"one record", record("PD-1"), record("PD-1"), true},
        {"another record", record("PD-1"), record("PD-2"), false},
        {"one table number", key("mesa", "40"), key("mesa", "40"), true},
        {"a number the database compares as equal", key("mesa", "40"), key("mesa", "40 "), true},
        {"a tab with the table's number", key("mesa", "40"), key("comanda", "40"), false},
        {"an empty key takes no lock", key("mesa", ""), key("mesa", ""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(SecondWaits(c.first, c.second), c.waits);
    }
}

TEST_F(WriteLocksTest, RecordsAreHeldOnceAndKeysComeFirst) {
    WriteLocks locks(*first_, "pedido");
    locks.LockKey("mesa", "7");
    EXPECT_FALSE(locks.HoldsRecord("PD-7"));
    locks.LockRecord("PD-7");
    locks.LockRecord("PD-7");  // held already: no second lock of its own
    EXPECT_TRUE(locks.HoldsRecord("PD-7"));
    EXPECT_THROW(locks.LockKey("mesa", "8"), std::logic_error);
}

}  // namespace
}  // namespace zelto::test
