#include "util/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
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

// Every file of the log folder, in name order: a write just before midnight
// and the read after it still meet.
std::string AllLogBytes(const std::string& program_folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(program_folder + "logWebService"))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::string bytes;
    for (const auto& name : names) bytes += ReadFileBytes(name);
    return bytes;
}

// One entry, one line: control characters are shown, never written.
TEST(LogWriter, WritesEachEntryAsOneLineWithItsControlCharactersShown) {
    const struct {
        std::string text;      // UTF-8, as callers pass it
        std::string written;   // Windows-1252, after "yyyy-mm-dd hh:nn:ss - "
    } cases[] = {
        {"Tabela inv\xC3\xA1lida: produto", "Tabela inv\xE1lida: produto"},
        {"Tabela inv\xC3\xA1lida: produto\r\n2001-01-01 00:00:00 - any text",
         "Tabela inv\xE1lida: produto\\r\\n2001-01-01 00:00:00 - any text"},
        {"Nome de arquivo inv\xC3\xA1lido: \x1B[31mx.jpg\x1B[0m",
         "Nome de arquivo inv\xE1lido: \\x1B[31mx.jpg\\x1B[0m"},
        {"linha 1\nlinha 2\n", "linha 1\\nlinha 2\\n"},
        {"\r", "\\r"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x01\x07\x08\x0B\x0C\x1F\x7F", "\\x01\\x07\\x08\\x0B\\x0C\\x1F\\x7F"},
        {"a\tb", "a\tb"},  // TAB stays
        // Backslashes stay: an ordinary text is written as it always was.
        {"C:\\fotos\\5.jpg \\n \\x1B", "C:\\fotos\\5.jpg \\n \\x1B"},
        // U+0080 to U+009F are control characters too (NEL, CSI, OSC...).
        {"a\xC2\x80\xC2\x85\xC2\x81\xC2\x9B\xC2\x9D\xC2\x9F", "a\\x80\\x85\\x81\\x9B\\x9D\\x9F"},
        // Printable characters of the code page keep their bytes, those in 0x80-0x9F too.
        {"\xE2\x82\xAC \xE2\x80\xA6 \xE2\x80\xBA \xC2\xA0\xC3\xA7", "\x80 \x85 \x9B \xA0\xE7"},
        // Bytes that are no UTF-8, an overlong LF among them, become "?".
        {"a\x85\xC0\x8A\xC2", "a????"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        TempFolder tmp;
        ProgramFolderGuard guard(tmp.Path());
        WriteLog(c.text);
        const std::string bytes = AllLogBytes(tmp.Path());
        ASSERT_EQ(bytes.size(), 19 + 3 + c.written.size() + 2) << bytes;
        EXPECT_EQ(bytes.substr(19), " - " + c.written + "\r\n");
        EXPECT_EQ(bytes.find_first_of("\r\n"), bytes.size() - 2) << bytes;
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
