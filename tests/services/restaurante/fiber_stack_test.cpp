// How deep the reads answered on the I/O threads' fibers go into their own
// stacks, their failures included: each path below runs with real SQL while
// every fiber's stack is measured, and none may use more than half of it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "data/connection.h"
#include "data/connection_pool.h"
#include "tests/services/restaurante/waiter_test_support.h"
#include "web/http/fiber.h"

namespace zelto::test {
namespace {

using namespace std::chrono_literals;
using http::Fiber;

// The fixture saves the session limits before each test and restores them afterwards. One path
// below lowers them, and the tests that follow must not inherit that.
class FiberStackTest : public WaiterTest {
protected:
    void SetUp() override {
        WaiterTest::SetUp();
        saved_limits_ = CurrentSessionLimits();
    }
    void TearDown() override {
        // Measuring is switched off here too, so a test that stops partway does not leave it on.
        Fiber::MeasureStacks(false);
        SetSessionLimits(saved_limits_);
        WaiterTest::TearDown();
    }

    // The deepest any fiber went while `path` ran; fibers end (and are
    // measured) on their I/O thread just after their answer is out.
    static size_t DeepestWhile(const std::function<void()>& path) {
        Fiber::MeasureStacks(true);
        path();
        size_t deepest = 0;
        // Polls for up to 100 × 10 ms, since fibers are only measured after their answer is
        // already out. A result of 0 means nothing was measured within that wait.
        for (int i = 0; i < 100 && (deepest = Fiber::DeepestStackUse()) == 0; ++i) std::this_thread::sleep_for(10ms);
        Fiber::MeasureStacks(false);
        return deepest;
    }

    SessionLimits saved_limits_;
};

TEST_F(FiberStackTest, EveryPathOfTheFiberReadsStaysWithinHalfTheStack) {
    InsertOrder("FS-1", "000601", "12", "", "'0', null, '0', null",
                {{"PR-COCA", "Água com gás, pão de açúcar", 2, 6.5},
                 {"PR-COCA", "Coca-Cola Lata 350ml", 1, 6.5, true}});
    // This order is keyed by comanda 7 instead of a table number, so the /comanda/7 read has rows
    // to find.
    InsertOrder("FS-2", "000602", "", "7", "'0', null, '0', null", {{"PR-COCA", "Coração grelhado", 3, 12.25}});

    struct Path {
        const char* name;
        std::function<void()> run;
    };
    const Path paths[] = {
        {"the grids and an order's lines",
         [] {
             for (const char* path : {"/zelto/restaurante/mesas", "/zelto/restaurante/comandas",
                                      "/zelto/restaurante/mesa/12", "/zelto/restaurante/comanda/7"})
                 EXPECT_EQ(Get(path).status, 200) << path;
         }},
        {"a key that is no ASCII text",
         [] { EXPECT_EQ(Get("/zelto/restaurante/mesa/%C3%A7%C3%A3o").status, 200); }},
        {"a first connect with its session settings",
         [] {
             // Emptying the pool makes the next read open a new connection, so the connect and its
             // session settings run on the fiber.
             ClearConnectionPool();
             EXPECT_EQ(Get("/zelto/restaurante/mesas").status, 200);
         }},
        {"a statement killed while it waits (a database error, logged, answered 500)",
         [] {
             // KILL QUERY ends only the waiting statement; in the next path, KILL ends the whole
             // session.
             const KilledRead killed =
                 GetKilledWhileWaiting("/zelto/restaurante/mesas", "select pedido_id%", "KILL QUERY");
             EXPECT_EQ(killed.answer.status, 500) << killed.answer.body;
         }},
        {"a session killed while it waits (the session lost, logged, answered 500)",
         [] {
             const KilledRead killed = GetKilledWhileWaiting("/zelto/restaurante/mesa/12", "select%pedido%", "KILL");
             EXPECT_EQ(killed.answer.status, 500) << killed.answer.body;
         }},
        {"every session taken (the lease's pause, a message that is no ASCII text, logged, answered 500)",
         [] {
             // The holder keeps a session busy, and the limits are set to {1, 200ms}, so the read
             // finds no session free and is answered 500.
             auto holder = NewDatabaseConnection();
             holder->Execute("DO 1");
             SetSessionLimits({1, 200ms});
             HttpAnswer refused = Get("/zelto/restaurante/comandas");
             EXPECT_EQ(refused.status, 500) << refused.body;
             EXPECT_NE(refused.body.find("Todas as conex"), std::string::npos) << refused.body;
         }},
    };
    for (const Path& path : paths) {
        // Limits are restored before every path, because the last path lowers them.
        SetSessionLimits(saved_limits_);
        const size_t deepest = DeepestWhile(path.run);
        std::cout << "fiber stack high-water mark, " << path.name << ": " << deepest << " bytes\n";
        // A zero here would let the half-stack check below pass without anything having been
        // measured.
        EXPECT_GT(deepest, 0u) << path.name << ": no fiber was measured";
        // The bound is half of Fiber::kStackBytes, for every path alike.
        EXPECT_LT(deepest, Fiber::kStackBytes / 2) << path.name;
    }
}

}  // namespace
}  // namespace zelto::test
