// A spooled text: in memory while it fits, past that in a file without a
// name that holds the whole text and leaves nothing behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"
#include "util/text_spool.h"

namespace zelto {
namespace {

// Sizes the buffer with fstat and reads once at the current offset, which must be the file's start
// for the text to match.
std::string ReadFile(int fd) {
    struct stat info {};
    EXPECT_EQ(::fstat(fd, &info), 0);
    std::string text(static_cast<size_t>(info.st_size), '\0');
    EXPECT_EQ(::read(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));  // from its start
    return text;
}

// Counts the folder's entries, used to show that the spool file never gets a name there.
size_t Entries(const std::string& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(TextSpool, StaysInMemoryWhileItFitsAndGoesWholeToANamelessFilePastIt) {
    test::TempFolder folder;
    struct Case {
        size_t pieces;
        bool in_file;
    } cases[] = {{0, false}, {10, false}, {100, false}, {101, true}, {5000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces);
        std::string expected;
        {
            TextSpool spool(1000, folder.Path());
            for (size_t i = 0; i < c.pieces; ++i) {
                std::string piece = "piece " + std::to_string(i % 10) + "\n";  // 8 bytes
                piece += std::string(2, static_cast<char>('a' + i % 26));
                spool.Tail() += piece;
                expected += piece;
                // Spill is called after each append, and size() must count memory and file
                // together.
                spool.Spill();
                ASSERT_EQ(spool.size(), expected.size());
            }
            SpooledText finished = spool.Finish();
            ASSERT_EQ(static_cast<bool>(finished.file), c.in_file);
            EXPECT_EQ(c.in_file ? ReadFile(finished.file.get()) : finished.text, expected);
            if (c.in_file) {
                EXPECT_TRUE(finished.text.empty());
            }
            EXPECT_EQ(Entries(folder.Path()), 0u) << "the file has no name in the folder";
        }
        EXPECT_EQ(Entries(folder.Path()), 0u);
    }
}

TEST(TextSpool, AFolderThatCannotTakeTheFileFailsThePastTheLimitWrite) {
    // A 4-byte limit with the 5-byte "small" forces Spill to open a file in a folder that does not
    // exist.
    TextSpool spool(4, "/nonexistent-folder-of-the-spool-test");
    spool.Tail() = "small";
    EXPECT_THROW(spool.Spill(), std::system_error);
}

}  // namespace
}  // namespace zelto
