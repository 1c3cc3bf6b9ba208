// The grids and an order's lines are read by the I/O threads themselves,
// which go on serving while the database works: a crowd of reads held up by
// a table lock holds no thread, everything else answers meanwhile, and once
// the lock goes every read gets the same answer as a read alone; a read whose
// session is killed while it waits fails alone.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "data/connection.h"
#include "tests/services/restaurante/waiter_test_support.h"

namespace zelto::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int ThreadsOfThisProcess() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

class FiberReadsTest : public WaiterTest {};

TEST_F(FiberReadsTest, ReadsWaitingOnALockedTableHoldNoThreadAndAllAnswerOnceItIsFree) {
    constexpr int kCrowd = 120;
    InsertOrder("FR-1", "000501", "12", "", "'0', null, '0', null", {{"PR-COCA", "Coca-Cola Lata 350ml", 2, 6.5}});
    const std::string grid_alone = GetText("/zelto/restaurante/mesas");
    const std::string lines_alone = GetText("/zelto/restaurante/mesa/12");

    // Another session holds the orders table: every read of it waits.
    auto holder = NewDatabaseConnection();
    holder->Execute("LOCK TABLES pedido WRITE, pedidoproduto WRITE");
    const int threads_before = ThreadsOfThisProcess();

    std::vector<HttpAnswer> answers(kCrowd);
    std::vector<std::thread> crowd;
    // The crowd's own client threads are counted out below.
    for (int i = 0; i < kCrowd; ++i)
        crowd.emplace_back([&, i] { answers[i] = Get(i % 2 ? "/zelto/restaurante/mesas" : "/zelto/restaurante/mesa/12"); });

    // While they wait: the products (another table, read by a worker) answer
    // at once, and the service has started no thread for the waiting reads.
    std::this_thread::sleep_for(500ms);
    for (int i = 0; i < 5; ++i) {
        auto started = Clock::now();
        HttpAnswer products = Get("/zelto/restaurante/produtos");
        EXPECT_LT(Clock::now() - started, 1s);
        EXPECT_EQ(products.status, 200);
    }
    const int service_threads_grown = ThreadsOfThisProcess() - threads_before - kCrowd;
    EXPECT_LT(service_threads_grown, 10) << "threads started for reads that wait on the database";

    holder->Execute("UNLOCK TABLES");
    for (auto& client : crowd) client.join();
    for (int i = 0; i < kCrowd; ++i) {
        EXPECT_EQ(answers[i].status, 200) << i;
        EXPECT_EQ(answers[i].body, i % 2 ? grid_alone : lines_alone) << i;
    }
}

TEST_F(FiberReadsTest, AReadWhoseSessionIsKilledWhileItWaitsFailsAndTheNextOneIsServed) {
    const std::string grid_alone = GetText("/zelto/restaurante/mesas");
    // The read's session, killed while it waits for the table.
    const KilledRead killed = GetKilledWhileWaiting("/zelto/restaurante/mesas", "select pedido_id%", "KILL");
    ASSERT_NE(killed.session, "<null>");
    EXPECT_EQ(killed.answer.status, 500) << killed.answer.body;
    // The dead session went with its request: the next reads get live ones.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetText("/zelto/restaurante/mesas"), grid_alone);
}

}  // namespace
}  // namespace zelto::test
