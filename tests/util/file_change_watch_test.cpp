// Watching a few files of a folder: every way of changing them is news, other
// files of the folder are not, and a lost folder keeps saying so.
#include "util/file_change_watch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "tests/support/temp_folder.h"

namespace zelto {
namespace {

namespace fs = std::filesystem;

// Three names are watched, but only watched.ini exists at the start. linked.ini and flag appear
// later, so the watch must also report names that are created after it was set up.
TEST(FileChangeWatchTest, ChangesToTheWatchedFilesAreNewsAndOthersAreNot) {
    test::TempFolder temp;
    temp.Write("program/watched.ini", "a");
    temp.Write("program/other.log", "x");
    temp.Write("elsewhere/target.ini", "t");
    const std::string folder = temp / "program/";
    FileChangeWatch watch(folder, {"watched.ini", "linked.ini", "flag"});
    ASSERT_TRUE(watch.Active());
    struct Case {
        const char* name;
        std::function<void()> change;
        bool news;
    };
    // The cases run in order and build on each other. "a flag file removed" needs the flag created
    // just before it, and editing the link's target needs the link put in place in the previous
    // case.
    const Case cases[] = {
        {"nothing happened", [] {}, false},
        {"another file written", [&] { temp.Write("program/other.log", "xy"); }, false},
        {"another file created", [&] { temp.Write("program/new.txt", ""); }, false},
        {"a file in a sub-folder", [&] { temp.Write("program/logs/today.log", "line"); }, false},
        {"written in place, same size", [&] { temp.Write("program/watched.ini", "b"); }, true},
        {"permissions changed", [&] { ::chmod((folder + "watched.ini").c_str(), 0600); }, true},
        {"replaced by a rename", [&] {
             // staging.tmp is not a watched name, so creating it is not news by itself. Only the
             // rename over watched.ini is.
             temp.Write("program/staging.tmp", "c");
             fs::rename(folder + "staging.tmp", folder + "watched.ini");
         }, true},
        {"a flag file created", [&] { temp.Write("program/flag", ""); }, true},
        {"a flag file removed", [&] { fs::remove(folder + "flag"); }, true},
        {"a link put in place", [&] { fs::create_symlink(temp / "elsewhere/target.ini", folder + "linked.ini"); }, true},
        {"what the link points at edited", [&] { temp.Write("elsewhere/target.ini", "u"); }, true},
        {"a file beside the target", [&] { temp.Write("elsewhere/beside.ini", "v"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // TakeNews is called only when HasNews reports something, so a change counts only when
        // both calls agree.
        const bool news = watch.HasNews() && watch.TakeNews();
        EXPECT_EQ(news, c.news);
        // The watch is rearmed after each reported change and before the next case, which every
        // later expectation relies on.
        if (news) watch.Rearm();
        // Taken: nothing more to tell until the next change.
        EXPECT_FALSE(watch.HasNews() && watch.TakeNews());
    }
}

TEST(FileChangeWatchTest, AFolderMovedAwayIsNewsUntilWatchedAgain) {
    test::TempFolder temp;
    temp.Write("program/watched.ini", "a");
    const std::string folder = temp / "program/";
    FileChangeWatch watch(folder, {"watched.ini"});
    ASSERT_TRUE(watch.Active());
    // Moving the whole folder away is reported by TakeNews here without HasNews having been asked
    // first.
    fs::rename(folder, temp / "moved");
    EXPECT_TRUE(watch.TakeNews());
    // With the folder missing, Rearm cannot watch anything, so the watch keeps reporting news on
    // every call until it can be armed again.
    watch.Rearm();  // nothing there to watch yet
    EXPECT_TRUE(watch.HasNews());
    EXPECT_TRUE(watch.TakeNews());
    // Writing the file creates the folder again, but this write happens before the Rearm call. It
    // is therefore not reported; only the write after Rearm is.
    temp.Write("program/watched.ini", "b");
    watch.Rearm();
    EXPECT_FALSE(watch.HasNews() && watch.TakeNews());
    temp.Write("program/watched.ini", "c");
    EXPECT_TRUE(watch.HasNews() && watch.TakeNews());
}

TEST(FileChangeWatchTest, AMissingFolderCannotBeWatched) {
    test::TempFolder temp;
    // A folder that is missing when the watch is built leaves the watch inactive at once.
    EXPECT_FALSE(FileChangeWatch(temp / "nowhere/", {"a"}).Active());
}

}  // namespace
}  // namespace zelto
