// "-logsql" trace files written by many request threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/session/sql_trace.h"
#include "tests/support/temp_folder.h"
#include "util/command_line.h"
#include "util/datetime.h"
#include "util/files.h"
#include "util/program_folder.h"

namespace zelto {
namespace {

// "-logsql" on the command line turns tracing on, and traces go under the program folder. TearDown
// restores a bare command line so later tests do not trace.
class SqlTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFolder(folder_.Path());
        const char* argv[] = {"zelto", "-logsql"};
        SetCommandLine(2, argv);
    }
    void TearDown() override {
        const char* argv[] = {"zelto"};
        SetCommandLine(1, argv);
        SetProgramFolder("");
    }
    test::TempFolder folder_;
};

TEST_F(SqlTraceTest, NameCarriesTheMomentTheThreadAndANumber) {
    struct Case {
        int millisecond;
        uint64_t thread;
        uint64_t number;
        const char* name;
    };
    const Case cases[] = {
        {5, 4242, 7, "2024030514070905_4242_7.txt"},
        {123, 1, 18446744073709551615u, "20240305140709123_1_18446744073709551615.txt"},
    };
    // The milliseconds follow the seconds as "05" for 5 and "123" for 123, so names have 16 or 17
    // digits before the thread id. The number is written in full, even at UINT64_MAX.
    for (const Case& c : cases)
        EXPECT_EQ(TraceFileName(DateTime::FromParts(2024, 3, 5, 14, 7, 9, c.millisecond)->Days(), c.thread, c.number),
                  c.name);
}

TEST_F(SqlTraceTest, ConcurrentStatementsEachKeepTheirOwnFile) {
    // Older traces fill the folder almost to its limit, so the threads also
    // prune while the others write: only the old ones may go.
    constexpr int kOld = 900, kThreads = 16, kPerThread = 25;
    // 900 old files plus 16 × 25 = 400 new traces make 1300, past the 1000 that pruning keeps, so
    // pruning must run during the test.
    for (int i = 0; i < kOld; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "sql/20000101%06d000.txt", i);
        folder_.Write(name, "velho\r\n");
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i)
                TraceSql("select " + std::to_string(t) + ", " + std::to_string(i) + " from rastro", SqlTrace::kPlain,
                         i % 2 == 0);
        });
    for (auto& thread : threads) thread.join();

    std::set<std::string> statements;
    size_t files = 0;
    const std::regex name(R"(\d{16,17}_\d+_\d+\.txt)");
    for (const std::string& path : ListFiles(folder_.Path() + "sql", "/*.*", true)) {
        ++files;
        std::string text = test::ReadFileBytes(path);
        // Old files are told apart by their content. Every other file must carry a trace name and
        // exactly one statement ending in CRLF.
        if (text == "velho\r\n") continue;
        EXPECT_TRUE(std::regex_match(std::filesystem::path(path).filename().string(), name)) << path;
        ASSERT_TRUE(text.ends_with("\r\n")) << path;
        // insert reports false for a statement already seen, which catches a trace written into
        // two files.
        EXPECT_TRUE(statements.insert(text.substr(0, text.size() - 2)).second) << "traced twice: " << text;
    }
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; ++i) {
            std::string sql = "select " + std::to_string(t) + ", " + std::to_string(i) + " from rastro";
            EXPECT_TRUE(statements.count(sql)) << "lost: " << sql;
        }
    // Together with the per-statement check, this size proves that exactly the 400 traced
    // statements were found and nothing else.
    EXPECT_EQ(statements.size(), static_cast<size_t>(kThreads * kPerThread));
    // Pruning leaves 1000 before each write; writers racing the last pruner
    // may add one each.
    EXPECT_LE(files, 1000u + kThreads);
}

}  // namespace
}  // namespace zelto
