// A crowd of adds piling onto one table whose lock another session holds
// must not take the service from everyone else: a bounded number waits, the
// rest are refused at once with the table's busy text, and meanwhile the
// grids and the writes of other tables answer promptly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/session/connection.h"
#include "data/session/connection_pool.h"
#include "data/session/lock_waiters.h"
#include "data/session/named_lock.h"
#include "tests/services/restaurante/waiter_test_support.h"
#include "tests/web/http/raw_client.h"
#include "util/text.h"

namespace zelto::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kDone = "{\"success\":true,\"message\":\"A\\u00e7\\u00e3o efetuada com sucesso\"}";
constexpr const char* kBusy = "A mesa está ocupada por outro pedido em andamento; tente novamente";
// A request starved by the crowd would wait out the session wait (10 s) or
// the table's lock (30 s); a busy machine answers well within this.
constexpr auto kPromptly = 8s;

std::string ItemBody(const char* mesa) {
    return std::string("{\"numeromesa\":\"") + mesa + "\",\"produto_id\":\"PR-COCA\",\"quantidade\":1}";
}

class LockWaitersTest : public WaiterTest {};

TEST_F(LockWaitersTest, WritersWaitingOnOneTableStarveNoOneElse) {
    constexpr int kCrowd = 300;
    const LockWaitLimits limits = CurrentLockWaitLimits();
    const size_t may_wait =
        std::min(limits.per_lock, LockWaiterShare(limits, CurrentSessionLimits().max_sessions));
    const uint64_t refused_before = GetLockWaitStatistics().refused;

    // Another session (another service process, say) holds table 60's lock.
    auto holder = NewDatabaseConnection();
    std::optional<NamedLock> table_lock;
    table_lock.emplace(*holder, "mesa", "60", 0, "busy");

    std::vector<HttpAnswer> answers(kCrowd);
    std::vector<std::thread> crowd;
    for (int i = 0; i < kCrowd; ++i)
        crowd.emplace_back([&, i] {
            answers[i] = Post("/zelto/restaurante/pedido", "TOK-ANA", ItemBody("60"));
        });

    // While the crowd arrives and waits: a grid, another table's add and a
    // tab's lines, each answered promptly and never refused.
    int other_adds = 0;
    size_t most_waiting = 0;
    const auto probe_until = Clock::now() + 3s;
    while (Clock::now() < probe_until) {
        most_waiting = std::max(most_waiting, GetLockWaitStatistics().waiting);
        auto started = Clock::now();
        HttpAnswer grid = Get("/zelto/restaurante/mesas");
        EXPECT_LT(Clock::now() - started, kPromptly) << "mesas";
        EXPECT_EQ(grid.status, 200) << grid.body;

        started = Clock::now();
        HttpAnswer add = Post("/zelto/restaurante/pedido", "TOK-ANA", ItemBody("61"));
        EXPECT_LT(Clock::now() - started, kPromptly) << "add to another table";
        EXPECT_EQ(add.body, kDone);
        ++other_adds;

        started = Clock::now();
        HttpAnswer tab = Get("/zelto/restaurante/comanda/7");
        EXPECT_LT(Clock::now() - started, kPromptly) << "comanda";
        EXPECT_EQ(tab.status, 200) << tab.body;
        std::this_thread::sleep_for(50ms);
    }

    // Every add of the crowd is either waiting or refused by now; only then
    // is the lock given back, so the waiters are exactly those let wait.
    // (Well within the waiters' 30 s, so none has given up yet.)
    http::test::Eventually(
        [&] {
            const LockWaitStatistics s = GetLockWaitStatistics();
            return s.waiting + (s.refused - refused_before) >= static_cast<size_t>(kCrowd);
        },
        20s);
    most_waiting = std::max(most_waiting, GetLockWaitStatistics().waiting);
    EXPECT_EQ(most_waiting, may_wait);
    table_lock.reset();
    for (auto& t : crowd) t.join();

    // The REST base's failure answer, its page in the code page of the store's programs.
    const std::string refused_page = "<html><body><h1>500 Internal Server Error</h1><p>Exception: " +
                                     Utf8ToLatin1(kBusy) + "</p></body></html>";
    int done = 0, refused = 0;
    for (const HttpAnswer& a : answers) {
        if (a.status == 200 && a.body == kDone) {
            ++done;
        } else {
            EXPECT_EQ(a.status, 500);
            EXPECT_EQ(a.body, refused_page);
            ++refused;
        }
    }
    EXPECT_EQ(done, static_cast<int>(may_wait));
    EXPECT_EQ(refused, kCrowd - static_cast<int>(may_wait));

    // One order per table; its lines numbered 1..N, one per add that
    // succeeded; its totals those of its lines.
    const auto order_of = [&](const char* mesa, int lines) {
        SCOPED_TRACE(mesa);
        const std::string of = std::string(" from pedido p inner join pedidoproduto pp on (pp.pedido_id = p.pedido_id)"
                                           " where p.numeromesa = '") + mesa + "'";
        EXPECT_EQ(Scalar(std::string("select count(*) from pedido where numeromesa = '") + mesa + "'"), "1");
        EXPECT_EQ(Scalar("select concat_ws('/', count(*), count(distinct pp.numeroitem), min(pp.numeroitem),"
                         " max(pp.numeroitem))" + of),
                  std::to_string(lines) + "/" + std::to_string(lines) + "/1/" + std::to_string(lines));
        EXPECT_EQ(Scalar("select max(p.valortotal) = sum(pp.valortotal) and max(p.valortotalprodutos) ="
                         " sum(pp.valortotal)" + of),
                  "1");
    };
    order_of("60", done);
    order_of("61", other_adds);
    EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento"), std::to_string(done + other_adds));
    EXPECT_EQ(GetLockWaitStatistics().waiting, 0u);
}

}  // namespace
}  // namespace zelto::test
