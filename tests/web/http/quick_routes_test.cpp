// How routes are learnt quick or not, and how often the costly question
// (did the thread sleep?) is asked of each kind.
#include <gtest/gtest.h>

#include <chrono>

#include "web/http/quick_routes.h"

namespace zelto::http {
namespace {

using namespace std::chrono_literals;

// Of `answers` answers of the route (each quick and asleep as told when asked),
// how many were asked about.
int AskedOf(QuickRoutes& routes, size_t key, int answers, bool sleeps) {
    int asked = 0;
    for (int i = 0; i < answers; ++i) {
        bool ask = routes.AskWhetherItSleeps(key);
        asked += ask;
        routes.Record(key, 100us, ask && sleeps, ask);
    }
    return asked;
}

TEST(QuickRoutesTest, ARouteProvesQuickAndIsRecheckedNowAndThen) {
    QuickRoutes routes;
    size_t key = QuickRoutes::KeyOf("GET", "/logo.png");
    EXPECT_EQ(AskedOf(routes, key, QuickRoutes::kProof, false), QuickRoutes::kProof);
    EXPECT_TRUE(routes.IsQuick(key));
    int asked = AskedOf(routes, key, 32 * QuickRoutes::kRecheck, false);
    EXPECT_GE(asked, 31);
    EXPECT_LE(asked, 33);
    // One slow answer sends it back to the workers, where it proves itself again.
    routes.Record(key, 5ms, false, false);
    EXPECT_FALSE(routes.IsQuick(key));
    EXPECT_EQ(AskedOf(routes, key, QuickRoutes::kProof, false), QuickRoutes::kProof);
    EXPECT_TRUE(routes.IsQuick(key));
}

TEST(QuickRoutesTest, ARouteSlowBeforeItProvedQuickIsAskedRarely) {
    QuickRoutes routes;
    size_t key = QuickRoutes::KeyOf("POST", "/report");
    for (int i = 0; i < 2 * static_cast<int>(QuickRoutes::kRelearn); ++i) {
        bool ask = routes.AskWhetherItSleeps(key);
        if (i == 0) EXPECT_TRUE(ask);
        routes.Record(key, 5ms, false, ask);
    }
    EXPECT_FALSE(routes.IsQuick(key));
    EXPECT_LE(AskedOf(routes, key, static_cast<int>(QuickRoutes::kRelearn) - 1, true), 1);
}

TEST(QuickRoutesTest, ARouteThatSleepsIsAskedRarelyYetMayStillProveQuick) {
    QuickRoutes routes;
    size_t key = QuickRoutes::KeyOf("GET", "/zelto/restaurante/mesas");
    EXPECT_EQ(AskedOf(routes, key, 1, true), 1);
    EXPECT_FALSE(routes.IsQuick(key));
    // Quick answers not asked about prove nothing, however many.
    int asked = AskedOf(routes, key, 8 * QuickRoutes::kRelearn, true);
    EXPECT_GE(asked, 7);
    EXPECT_LE(asked, 9);
    EXPECT_FALSE(routes.IsQuick(key));
    // Once it stops sleeping, the next answer asked about starts its proof.
    int until_quick = 0;
    while (!routes.IsQuick(key) && until_quick < 4 * static_cast<int>(QuickRoutes::kRelearn)) {
        until_quick += 1;
        AskedOf(routes, key, 1, false);
    }
    EXPECT_TRUE(routes.IsQuick(key));
    EXPECT_LE(until_quick, static_cast<int>(QuickRoutes::kRelearn + QuickRoutes::kProof));
    // A demoted route is asked at once again.
    routes.Demote(key);
    EXPECT_TRUE(routes.AskWhetherItSleeps(key));
}

}  // namespace
}  // namespace zelto::http
