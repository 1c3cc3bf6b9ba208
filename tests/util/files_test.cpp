/*
 * Tests the path helpers. NormalizeFolder squeezes repeated slashes and ensures a single trailing
 * slash, while an empty input stays empty. FileNameWithoutExtension drops the folder and the
 * extension. MatchesFileMask follows wildcard rules that ignore letter case. ListFiles returns
 * matching regular files, or links to them, sorted by name without regard to case, as bare names
 * or full paths and with an optional cap on the count. DeleteFilesInFolder removes files but keeps
 * sub-folders.
 */
#include "util/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace zelto {
namespace {

using test::TempFolder;
using test::WriteFileBytes;

TEST(FolderHelpers, NormaliseFoldersAndFileNames) {
    struct Case { const char* in; const char* out; } folders[] = {
        {"", ""}, {"/a//b", "/a/b/"}, {"//srv/x", "/srv/x/"}, {"/a/b/", "/a/b/"}, {"/a///b////", "/a/b/"},
        {"rel", "rel/"}, {"/", "/"},
    };
    for (auto& c : folders) EXPECT_EQ(NormalizeFolder(c.in), c.out) << c.in;

    // The cases show how the extension is cut. "/x.d/file" keeps "file" because a dot in a folder
    // does not count, and "/x/.hidden" becomes empty. "a.txt.b.txt" becomes "a.b.txt" because
    // ".txt" is removed where it first appears, not at the last dot.
    struct Name { const char* path; const char* name; } names[] = {
        {"/x/y/report.pdf", "report"}, {"report", "report"}, {"/x/.hidden", ""}, {"/x.d/file", "file"},
        {"a.tar.gz", "a.tar"}, {"/x/a.txt.b.txt", "a.b.txt"},  // the extension goes where it first occurs
        {"/x/y/", ""},
    };
    for (auto& c : names) EXPECT_EQ(FileNameWithoutExtension(c.path), c.name) << c.path;
}

TEST(FolderHelpers, MasksMatchLikeWindowsWildcards) {
    // Matching ignores case, accented letters included ("Ação" against "aÇÃO.*"). "*.*" and
    // "carga.*" also match names with no dot at all, and "?" stands for exactly one character.
    struct Case { const char* name; const char* mask; bool match; } cases[] = {
        {"a.zip", "*.zip", true}, {"A.ZIP", "*.zip", true}, {"a.zipx", "*.zip", false}, {"a.zip", "*.*", true},
        {"noext", "*.*", true}, {"noext", "*", true}, {"PDV123.zip", "PDV*.zip", true}, {"GERAL1.zip", "PDV*.zip", false},
        {"ab.pdv", "a?.pdv", true}, {"a.pdv", "a?.pdv", false}, {"Ação.txt", "aÇÃO.*", true}, {"carga", "carga.*", true},
        {"carga.json", "carga.*", true}, {"x.delta", "*.pdv", false}, {"a.b.c", "*.c", true}, {"abc", "a*b*c", true},
        {"abxc", "a*b*c", true}, {"acb", "a*b*c", false},
    };
    for (auto& c : cases) EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(FolderHelpers, ListAndDeleteFiles) {
    TempFolder tmp;
    std::string folder = tmp.Path() + "in";
    // A directory whose name matches the mask must still never be listed.
    std::filesystem::create_directories(folder + "/sub.zip");  // a folder never counts as a file
    for (const char* name : {"e.zip", "B.zip", "a.zip", "d.ZIP", "c.zip", "notes.txt"}) WriteFileBytes(folder + "/" + name, "x");
    // link.zip points at a file and is listed. dirlink.zip points at a directory and must be left
    // out.
    std::filesystem::create_symlink(folder + "/a.zip", folder + "/link.zip");
    std::filesystem::create_symlink(folder + "/sub.zip", folder + "/dirlink.zip");

    using List = std::vector<std::string>;
    // The order a, B, c, d, e, link shows that sorting ignores case. The mask may begin with "/"
    // when the folder has no trailing slash.
    EXPECT_EQ(ListFiles(folder, "/*.zip"), (List{"a.zip", "B.zip", "c.zip", "d.ZIP", "e.zip", "link.zip"}));
    // The third argument chooses full paths over bare names. A limit of 2 keeps the first two
    // names after sorting.
    EXPECT_EQ(ListFiles(folder + "/", "*.zip", false, 2), (List{"a.zip", "B.zip"}));
    // A limit of -1 means no cap, while a limit of 0 (further down) gives an empty list.
    EXPECT_EQ(ListFiles(folder, "/*.txt", true, -1), (List{folder + "/notes.txt"}));
    EXPECT_EQ(ListFiles(folder + "/", "*.txt", true), (List{folder + "/notes.txt"}));
    EXPECT_EQ(ListFiles(folder, "/*.zip", false, 0), List{});
    // The seven entries are the five zip files, link.zip and notes.txt. sub.zip and dirlink.zip
    // are excluded because they are directories.
    EXPECT_EQ(ListFiles(folder, "/*.*").size(), 7u);
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_EQ(ListFiles(tmp.Path() + "missing", "/*.*"), List{});

    // Every file is removed, but the sub-folder sub.zip survives, as the line after the listing
    // checks.
    DeleteFilesInFolder(folder + "/");
    EXPECT_EQ(ListFiles(folder, "/*.*"), List{});
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/sub.zip"));
    DeleteFilesInFolder(tmp.Path() + "missing/");  // nothing to do, no failure
}

}  // namespace
}  // namespace zelto
