// The load lock "gerarcarga.act": taken by exactly one of many requests at
// once, shown to the others with its start time, cleared by "deleteact".
#include <atomic>
#include <filesystem>
#include <latch>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "services/bridge/operations.h"
#include "tests/services/bridge/bridge_test_support.h"
#include "tests/support/temp_folder.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

class BridgeLockTest : public BridgeTest {
protected:
    void SetUp() override { fs::remove(LockPath()); }
    void TearDown() override { fs::remove(LockPath()); }
    static std::string LockPath() { return Folder() + "gerarcarga.act"; }

    // Files of the program folder whose name starts with the lock's.
    static std::vector<std::string> LockFiles() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("gerarcarga.act", 0) == 0) names.push_back(name);
        }
        return names;
    }
};

TEST_F(BridgeLockTest, OfSixteenRequestsAtOnceExactlyOneTakesTheLock) {
    const std::regex start_time(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\r\n)");
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::latch ready(16);
        std::atomic<int> taken{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 16; ++i) {
            threads.emplace_back([&] {
                ready.arrive_and_wait();
                if (bridge::AcquireLoadLock()) ++taken;
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(taken.load(), 1);
        // Whole from the start, and no temporary file left behind.
        EXPECT_TRUE(std::regex_match(ReadFileBytes(LockPath()), start_time)) << ReadFileBytes(LockPath());
        EXPECT_EQ(LockFiles(), std::vector<std::string>{"gerarcarga.act"});
        EXPECT_FALSE(bridge::AcquireLoadLock());
        bridge::ReleaseLoadLock();
        EXPECT_FALSE(fs::exists(LockPath()));
    }
}

// The reply shows the stored start time with its line end; the lock stays
// exactly as it was.
TEST_F(BridgeLockTest, GenerationWhileLockedAnswersTheStartTime) {
    struct Case {
        const char* stored;
        const char* reply;
    };
    for (const Case& c : {Case{"01/02/2025 03:04:05\r\n", "N|CARGA JA INICIADA EM 01/02/2025 03:04:05\r\n"},
                          Case{"31/12/2024 23:59:58", "N|CARGA JA INICIADA EM 31/12/2024 23:59:58\r\n"}}) {
        WriteFileBytes(LockPath(), c.stored);
        const HttpAnswer answer = Get("/zelto/bridge/gerarcarga/01", "");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(answer.body, c.reply);
        EXPECT_EQ(ReadFileBytes(LockPath()), c.stored);
        EXPECT_EQ(LockFiles(), std::vector<std::string>{"gerarcarga.act"});
    }
}

TEST_F(BridgeLockTest, DeleteactClearsTheLockWhenThereIsOne) {
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "not locked");
        if (locked) {
            ASSERT_TRUE(bridge::AcquireLoadLock());
        }
        const HttpAnswer answer = Get("/zelto/bridge/deleteact");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(answer.body, "AÇÃO REALIZADA COM SUCESSO");
        EXPECT_FALSE(fs::exists(LockPath()));
    }
    // Cleared, the lock can be taken again.
    EXPECT_TRUE(bridge::AcquireLoadLock());
}

}  // namespace
}  // namespace zelto::test
