// The write locks against a real database: keys before the record, one lock
// per record however a writer reached it, a second writer of the record
// waits while writers of other records pass, one past the bound is refused
// with the busy text, and every lock goes back with the object.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/session/connection.h"
#include "data/session/lock_waiters.h"
#include "data/session/named_lock.h"
#include "services/endpoint_kit/write_locks.h"
#include "tests/support/data_env.h"
#include "tests/support/lock_probe.h"
#include "tests/web/http/raw_client.h"

namespace zelto {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using http::test::Eventually;
using test::DataEnv;
using test::FreeElsewhere;

// What a writer may take to connect and take its locks on a busy machine;
// far below the 30 s a writer waits for a held lock before it is refused.
constexpr auto kPromptly = 15s;

class WriteLocksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { env_ = new DataEnv("kit_locks", true); }
    static void TearDownTestSuite() { delete env_; }
    static DataEnv* env_;
};
DataEnv* WriteLocksTest::env_ = nullptr;

// Until `waiting` requests of this process wait for a lock.
void AwaitWaiters(size_t waiting) {
    ASSERT_TRUE(Eventually([&] { return GetLockWaitStatistics().waiting == waiting; }, 30s))
        << GetLockWaitStatistics().waiting << " waiting, not " << waiting;
}

// A writer of order `record` on its own connection and thread, reaching it
// through (`key_kind`, `key`); records whether it got both locks, or the
// refusal's text.
class Writer {
public:
    Writer(std::string key_kind, std::string key, std::string record)
        : thread_([=, this] {
              try {
                  auto connection = NewDatabaseConnection();
                  WriteLocks locks(*connection, "pedido");
                  locks.LockKey(key_kind, key);
                  locks.LockRecord(record);
                  holds_ = true;
                  while (!release_) std::this_thread::sleep_for(1ms);
              } catch (const std::runtime_error& e) {
                  refusal_ = e.what();
              }
              done_ = true;
          }) {}
    ~Writer() {
        release_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool Holds() const { return holds_; }
    // Lets the writer give its locks back, and waits until it has.
    std::string Finish() {
        release_ = true;
        thread_.join();
        return refusal_;
    }
    bool AwaitHolds() {
        Eventually([&] { return holds_ || done_; }, 30s);
        return holds_;
    }

private:
    std::atomic<bool> holds_{false}, release_{false}, done_{false};
    std::string refusal_;
    std::thread thread_;
};

// Each writer takes its steps and then fails; whatever it held is free again
// once it is gone. A key after the record breaks the order and is refused
// without being taken.
TEST_F(WriteLocksTest, KeysBeforeTheRecordAndEveryLockGoesBackWithTheObject) {
    struct Step {
        bool record;
        const char* kind;  // of a key
        const char* key;
    };
    struct Lock {
        const char* kind;
        const char* key;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::vector<Lock> held;
        std::vector<Lock> free;
        bool out_of_order;
    } cases[] = {
        {"two keys, then the record",
         {{false, "mesa", "40"}, {false, "comanda", "7"}, {true, "", "P-1"}},
         {{"mesa", "40"}, {"comanda", "7"}, {"pedido", "P-1"}},
         {{"mesa", "7"}, {"pedido", "40"}},
         false},
        {"an empty key takes no lock", {{false, "mesa", ""}, {true, "", "P-1"}}, {{"pedido", "P-1"}}, {{"mesa", ""}},
         false},
        {"one record reached twice, then another",
         {{true, "", "P-1"}, {true, "", "P-1"}, {true, "", "P-2"}},
         {{"pedido", "P-1"}, {"pedido", "P-2"}},
         {},
         false},
        {"a key after the record", {{true, "", "P-1"}, {false, "mesa", "40"}}, {{"pedido", "P-1"}}, {{"mesa", "40"}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto connection = NewDatabaseConnection();
        std::vector<std::string> records;
        bool out_of_order = false;
        try {
            WriteLocks locks(*connection, "pedido");
            for (const Step& step : c.steps) {
                if (step.record) {
                    locks.LockRecord(step.key);
                    records.push_back(step.key);
                    continue;
                }
                try {
                    locks.LockKey(step.kind, step.key);
                } catch (const std::logic_error&) {
                    out_of_order = true;
                }
            }
            EXPECT_EQ(out_of_order, c.out_of_order);
            for (const std::string& record : records) EXPECT_TRUE(locks.HoldsRecord(record));
            EXPECT_FALSE(locks.HoldsRecord("P-9"));
            for (const Lock& lock : c.held) EXPECT_FALSE(FreeElsewhere(lock.kind, lock.key)) << lock.kind << lock.key;
            for (const Lock& lock : c.free) EXPECT_TRUE(FreeElsewhere(lock.kind, lock.key)) << lock.kind << lock.key;
            EXPECT_EQ(connection->NamedLocksHeld(), static_cast<int>(c.held.size()));
            throw std::runtime_error("falha ao gravar");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(connection->NamedLocksHeld(), 0);
        for (const Lock& lock : c.held) EXPECT_TRUE(FreeElsewhere(lock.kind, lock.key)) << lock.kind << lock.key;
    }
}

// A writer that reaches the held order through another key takes its key
// and waits for the order; writers of other orders, or of a pre-sale with
// the same id, pass meanwhile. The waiter takes the order once it is given
// back.
TEST_F(WriteLocksTest, ASecondWriterOfTheRecordWaitsAndOthersPass) {
    std::optional<Writer> first(std::in_place, "mesa", "50", "P-5");
    ASSERT_TRUE(first->AwaitHolds());
    Writer second("comanda", "9", "P-5");
    AwaitWaiters(1);
    EXPECT_FALSE(FreeElsewhere("comanda", "9"));

    const struct {
        const char* record_kind;
        const char* key_kind;
        const char* key;
        const char* record;
    } others[] = {
        {"pedido", "mesa", "51", "P-6"},
        {"pedido", "comanda", "10", "P-7"},
        {"prevenda", "prevenda_numero", "50", "P-5"},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(std::string(o.record_kind) + " " + o.record);
        const auto started = Clock::now();
        auto connection = NewDatabaseConnection();
        WriteLocks locks(*connection, o.record_kind);
        locks.LockKey(o.key_kind, o.key);
        locks.LockRecord(o.record);
        // Taken while the first writer still holds P-5: a wait for it would
        // have run its 30 s and been refused.
        EXPECT_TRUE(locks.HoldsRecord(o.record));
        EXPECT_LT(Clock::now() - started, kPromptly);
    }
    // Only a chance for a wrong grant to show: the second writer cannot hold
    // P-5 while the first does, however long this takes.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(second.Holds());

    EXPECT_EQ(first->Finish(), "");
    first.reset();
    EXPECT_TRUE(second.AwaitHolds());
    EXPECT_EQ(second.Finish(), "");
    EXPECT_EQ(GetLockWaitStatistics().waiting, 0u);
}

// With as many writers waiting on the order as the process lets wait, the
// next is refused at once with the busy text the routes answer, and the key
// it had already taken is free again.
TEST_F(WriteLocksTest, PastTheBoundOfWaitersTheWriterIsRefusedAtOnce) {
    const LockWaitLimits saved = CurrentLockWaitLimits();
    SetLockWaitLimits({1, saved.total});
    Writer first("mesa", "60", "P-8");
    ASSERT_TRUE(first.AwaitHolds());
    Writer second("mesa", "61", "P-8");
    AwaitWaiters(1);

    const auto started = Clock::now();
    Writer third("mesa", "62", "P-8");
    EXPECT_EQ(third.Finish(), kRecordBusy);
    // Refused without the 30 s wait a place among the waiters would have had.
    EXPECT_LT(Clock::now() - started, kPromptly);
    EXPECT_TRUE(FreeElsewhere("mesa", "62"));

    EXPECT_EQ(first.Finish(), "");
    EXPECT_TRUE(second.AwaitHolds());
    EXPECT_EQ(second.Finish(), "");
    SetLockWaitLimits(saved);
}

}  // namespace
}  // namespace zelto
