// The service's web server closes the database sessions a burst left idle once
// they pass their idle lifetime, with no request coming: its housekeeping
// does, not the next lease.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "data/session/connection_pool.h"
#include "data/session/connection_settings.h"
#include "service/web_server_guardian.h"
#include "tests/support/data_env.h"
#include "tests/web/http/raw_client.h"

namespace zelto {
namespace {

using namespace std::chrono_literals;

class IdleSessionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.Db().WriteConfigIni(env.Folder(), "[WEBSERVER]\r\nPORTA=0\r\n");
        saved = CurrentSessionLimits();
        SetSessionLimits({64, 10s});
    }
    void TearDown() override {
        FreeWebServer();
        ClearConnectionPool();
        SetSessionLimits(saved);
    }
    test::DataEnv env{"shk", true};
    SessionLimits saved;
};

TEST_F(IdleSessionsTest, TheWebServersHousekeepingClosesThemWithNoRequest) {
    constexpr size_t kBurst = 16;
    const ConnectionSettings settings = ReadConnectionSettings();

    StartWebServer();
    ASSERT_TRUE(HttpServer->IsStarted());
    std::vector<PooledSession*> burst;
    for (size_t i = 0; i < kBurst; ++i) burst.push_back(AcquireSession(settings));
    // Counted until it is exact: the server may list a session closed a moment ago.
    EXPECT_TRUE(http::test::Eventually([&] { return env.Db().SessionsOnServer() == kBurst; }, 30s))
        << env.Db().SessionsOnServer();
    for (PooledSession* s : burst) ReleaseSession(s);
    EXPECT_EQ(GetPoolStatistics().idle, kBurst);
    // Past their lifetime from now on; no lease looks again.
    SetSessionLimits({64, 10s, 10s, 300ms});
    const PoolStatistics before = GetPoolStatistics();

    EXPECT_TRUE(http::test::Eventually([&] { return env.Db().SessionsOnServer() == 0; }, 30s))
        << env.Db().SessionsOnServer() << " sessions still open on the server";
    const PoolStatistics after = GetPoolStatistics();
    EXPECT_EQ(after.open, 0u);
    EXPECT_EQ(after.reused + after.opened, before.reused + before.opened) << "nothing was leased";
}

}  // namespace
}  // namespace zelto
