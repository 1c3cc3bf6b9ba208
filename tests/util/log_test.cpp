#include "util/log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "util/datetime.h"
#include "util/program_folder.h"

namespace zelto {
namespace {

using test::ReadFileBytes;
using test::TempFolder;

std::vector<std::string> SplitCrLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

struct ProgramFolderGuard {
    explicit ProgramFolderGuard(const std::string& folder) { SetProgramFolderForTesting(folder); }
    ~ProgramFolderGuard() { SetProgramFolderForTesting(""); }
};

TEST(TextFileWriter, AppendsReplacesConvertsAndMendsTheXmlDeclaration) {
    TempFolder tmp;
    std::string path = tmp.Path() + "a/b/out.txt";  // missing parents are created
    SaveTextToFile("first", path, true);
    SaveTextToFile("ação", path, true);
    EXPECT_EQ(ReadFileBytes(path), "first\r\na\xE7\xE3o\r\n");  // Windows-1252, no signature
    SaveTextToFile("<xml version=\"1.0\" encoding=\"UTF-8\"><a/><xml version=\"1.0\" encoding=\"UTF-8\">", path, false);
    EXPECT_EQ(ReadFileBytes(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/><?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    // A folder that cannot be created fails loudly.
    test::WriteFileBytes(tmp.Path() + "plain", "x");
    EXPECT_THROW(SaveTextToFile("x", tmp.Path() + "plain/sub/out.txt", true), std::system_error);
}

TEST(LogWriter, KeepsEveryLineWholeUnderManyThreads) {
    TempFolder tmp;
    ProgramFolderGuard guard(tmp.Path());
    constexpr int kThreads = 8, kLines = 10000;
    DateTime before = DateTime::Now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) WriteLog("thread " + std::to_string(t) + " line " + std::to_string(i) + " <xml version=\"1.0\" encoding=\"UTF-8\">");
        });
    }
    for (auto& th : threads) th.join();
    DateTime after = DateTime::Now();

    // Around midnight the lines may spread over two files of the day.
    std::set<std::string> files = {before.Format("yyyymmdd"), after.Format("yyyymmdd")};
    std::vector<std::string> lines;
    for (const auto& day : files) {
        auto part = SplitCrLfLines(ReadFileBytes(tmp.Path() + "logWebService/" + day + ".log"));
        lines.insert(lines.end(), part.begin(), part.end());
    }
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    const std::string tail = " <?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines) {
        // "yyyy-mm-dd hh:nn:ss - thread T line N" and the mended declaration
        ASSERT_GT(line.size(), 22u) << line;
        for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) ASSERT_TRUE(isdigit(line[i])) << line;
        ASSERT_EQ(line.substr(4, 1) + line.substr(7, 1) + line.substr(10, 1) + line.substr(13, 1) + line.substr(16, 1), "-- ::") << line;
        int t = -1, i = -1, used = 0;
        ASSERT_EQ(sscanf(line.c_str() + 19, " - thread %d line %d%n", &t, &i, &used), 2) << line;
        ASSERT_EQ(line.substr(19 + static_cast<size_t>(used)), tail) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        // Each thread's lines come in the order it wrote them.
        ASSERT_EQ(i, next[t]++) << line;
    }
}

TEST(ProgramFolder, IsTheExecutablesFolderUnlessPointedElsewhere) {
    std::string own = GetProgramFolder();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.back(), '/');
    EXPECT_EQ(own, GetProgramFolder2());
    EXPECT_TRUE(std::filesystem::exists(own + "util_tests"));
    {
        ProgramFolderGuard guard("/tmp//x");
        EXPECT_EQ(GetProgramFolder(), "/tmp/x/");
    }
    EXPECT_EQ(GetProgramFolder(), own);
}

}  // namespace
}  // namespace zelto
