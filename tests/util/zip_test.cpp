/*
 * Checks ZipFiles and UnzipFile against real archives in a fresh temporary folder for each test.
 * ZipFiles stores each input under its bare name, keeps an earlier entry of the same name, expands
 * masks and leaves the archive untouched on failure. UnzipFile writes entries under the
 * destination's folder and returns the names it refused. Archives are read back with libzip
 * through test::ZipEntries, and hostile archives are built directly with libzip so names can hold
 * '..', absolute paths, drive letters and backslashes.
 */
#include "util/zip.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>

#include "tests/support/zip_entries.h"

namespace zelto {
namespace {
namespace fs = std::filesystem;

// Each test gets its own folder from mkdtemp in SetUp, and TearDown removes it with everything in
// it.
class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zelto-zip-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& relative) const { return (dir_ / relative).string(); }
    void Write(const std::string& relative, const std::string& content) const {
        // Creates the parent folders first so that nested paths can be written in one call.
        fs::create_directories((dir_ / relative).parent_path());
        std::ofstream(dir_ / relative, std::ios::binary) << content;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Entry name -> content, read with libzip itself.
    static std::map<std::string, std::string> Entries(const std::string& archive_path) {
        std::map<std::string, std::string> entries;
        for (auto& [name, content] : test::ZipEntries(archive_path)) entries[name] = std::move(content);
        return entries;
    }
    // An archive with entries stored under exactly the given names.
    void MakeRawArchive(const std::string& archive_path, const std::vector<std::pair<std::string, std::string>>& entries) {
        int code = 0;
        zip_t* archive = zip_open(archive_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(archive, nullptr);
        for (const auto& [name, content] : entries) {
            // With 0 as the last argument libzip does not free the buffer and reads it at
            // zip_close, so content must stay alive until then; the caller's vector keeps it
            // alive.
            zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
            // ZIP_FL_ENC_RAW stores the name bytes without encoding conversion.
            ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
        }
        ASSERT_EQ(zip_close(archive), 0);
    }
    std::vector<std::string> FolderListing() const {
        std::vector<std::string> names;
        // Paths are made relative to the test folder and sorted, so listings compare regardless of
        // iteration order.
        for (const auto& item : fs::recursive_directory_iterator(dir_)) names.push_back(item.path().lexically_relative(dir_).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

TEST_F(ZipTest, RoundTripStoresBareNamesAndRestoresContent) {
    std::string binary(300000, '\0');
    // A fixed seed keeps the 300000 random bytes the same on every run.
    std::mt19937 random(7);
    for (char& c : binary) c = static_cast<char>(random());
    Write("src/table.pdv", "H|codigo|\r\nD|1|\r\n");
    Write("src/deep/er/picture.bin", binary);
    Write("src/other.txt", "other");

    // The third path climbs through deep/.. and is still stored as other.txt, because only the
    // final name goes into the archive.
    ZipFiles({Path("src/table.pdv"), Path("src/deep/er/picture.bin"), Path("src/deep/../other.txt")}, Path("p.zip"));

    auto entries = Entries(Path("p.zip"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries["table.pdv"], "H|codigo|\r\nD|1|\r\n");
    EXPECT_EQ(entries["picture.bin"], binary);
    EXPECT_EQ(entries["other.txt"], "other");

    auto skipped = UnzipFile(Path("p.zip"), Path("back/"));
    EXPECT_TRUE(skipped.empty());
    EXPECT_EQ(Read(Path("back/table.pdv")), "H|codigo|\r\nD|1|\r\n");
    EXPECT_EQ(Read(Path("back/picture.bin")), binary);
}

TEST_F(ZipTest, AddingToAnArchiveKeepsTheEarlierEntryOfTheSameName) {
    Write("a/table.pdv", "first");
    ZipFiles({Path("a/table.pdv")}, Path("p.zip"));
    Write("a/table.pdv", "second");
    Write("b/TABLE.PDV", "third");
    Write("b/new.pdv", "new");
    Write("c/new.pdv", "newer");

    // table.pdv, TABLE.PDV and the second new.pdv each meet an earlier entry. The result shows
    // that name matching ignores case and that the first entry wins, both against the archive and
    // within one call.
    ZipFiles({Path("a/table.pdv"), Path("b/TABLE.PDV"), Path("b/new.pdv"), Path("c/new.pdv")}, Path("p.zip"));

    auto entries = Entries(Path("p.zip"));
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"table.pdv", "first"}, {"new.pdv", "new"}}));
}

TEST_F(ZipTest, MaskAddsMatchingFilesOfItsFolder) {
    Write("load/produto.pdv", "p");
    Write("load/cliente.pdv", "c");
    Write("load/notes.txt", "n");
    // Only the .pdv names of load/ are added; notes.txt stays out.
    ZipFiles({Path("load/*.pdv")}, Path("p.zip"));
    auto entries = Entries(Path("p.zip"));
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"cliente.pdv", "c"}, {"produto.pdv", "p"}}));
}

TEST_F(ZipTest, FailureLeavesTheArchiveAsItWasAndNoWorkingFiles) {
    Write("a.pdv", "a");
    ZipFiles({Path("a.pdv")}, Path("p.zip"));
    std::string before = Read(Path("p.zip"));
    Write("b.pdv", "b");

    // One missing input fails the whole call. The archive keeps its earlier bytes, and no working
    // file is left beside it.
    EXPECT_THROW(ZipFiles({Path("b.pdv"), Path("missing.pdv")}, Path("p.zip")), std::runtime_error);
    EXPECT_EQ(Read(Path("p.zip")), before);
    EXPECT_EQ(FolderListing(), (std::vector<std::string>{"a.pdv", "b.pdv", "p.zip"}));

    Write("broken.zip", "this is not a zip archive");
    // An existing file that is not a zip archive is refused and left as it was.
    EXPECT_THROW(ZipFiles({Path("b.pdv")}, Path("broken.zip")), std::runtime_error);
    EXPECT_EQ(Read(Path("broken.zip")), "this is not a zip archive");
    EXPECT_THROW(UnzipFile(Path("missing.zip"), Path("x/")), std::runtime_error);
}

TEST_F(ZipTest, UnzipRecreatesStoredFoldersAndOverwritesFiles) {
    // The explicit folder entry js/ and the backslash in css\site.css both become real folders
    // under web/.
    MakeRawArchive(Path("bundle.zip"), {{"index.html", "new index"},
                                        {"js/", ""},
                                        {"js/lib/app.js", "app"},
                                        {"css\\site.css", "css"}});
    Write("web/index.html", "old index");
    Write("web/keep.txt", "keep");

    auto skipped = UnzipFile(Path("bundle.zip"), Path("web/"));
    EXPECT_TRUE(skipped.empty());
    EXPECT_EQ(Read(Path("web/index.html")), "new index");
    EXPECT_EQ(Read(Path("web/js/lib/app.js")), "app");
    EXPECT_EQ(Read(Path("web/css/site.css")), "css");
    EXPECT_EQ(Read(Path("web/keep.txt")), "keep");
    // keep.txt survives: unzipping overwrites the entries it writes but removes nothing else.
    EXPECT_EQ(FolderListing(), (std::vector<std::string>{"bundle.zip", "web", "web/css", "web/css/site.css",
                                                         "web/index.html", "web/js", "web/js/lib",
                                                         "web/js/lib/app.js", "web/keep.txt"}));
}

TEST_F(ZipTest, UnzipBaseIsTheFolderPartOfTheDestination) {
    MakeRawArchive(Path("bundle.zip"), {{"f.txt", "f"}});
    // Without a trailing slash, web/sub is still created, but entries go to web/, the part before
    // the last slash.
    UnzipFile(Path("bundle.zip"), Path("web/sub"));
    EXPECT_TRUE(fs::is_directory(Path("web/sub")));
    EXPECT_EQ(Read(Path("web/f.txt")), "f");
}

TEST_F(ZipTest, UnzipSkipsEntriesThatWouldLandOutsideTheDestination) {
    fs::create_directories(Path("web"));
    fs::create_directories(Path("elsewhere"));
    fs::create_directory_symlink(Path("elsewhere"), Path("web/link"));
    // Refused entries are a parent step that leaves web/, an absolute path, a drive letter with
    // either slash, and a path through the link to elsewhere/.
    std::vector<std::pair<std::string, std::string>> entries = {
        {"../evil1.txt", "x"},   {"/tmp/zelto-evil2.txt", "x"}, {"a/../../evil3.txt", "x"},
        {"..\\evil4.txt", "x"},  {"C:/evil5.txt", "x"},         {"link/evil6.txt", "x"},
        {"ok/../fine.txt", "fine"}, {"./good.txt", "good"},
    };
    MakeRawArchive(Path("bad.zip"), entries);

    auto skipped = UnzipFile(Path("bad.zip"), Path("web/"));
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, (std::vector<std::string>{"../evil1.txt", "..\\evil4.txt", "/tmp/zelto-evil2.txt",
                                                 "C:/evil5.txt", "a/../../evil3.txt", "link/evil6.txt"}));
    EXPECT_EQ(Read(Path("web/good.txt")), "good");
    // ".." that stays inside the destination is followed, not refused.
    EXPECT_EQ(Read(Path("web/fine.txt")), "fine");
    // Nothing was written at the absolute path named by the refused entry.
    EXPECT_FALSE(fs::exists("/tmp/zelto-evil2.txt"));
    EXPECT_EQ(FolderListing(), (std::vector<std::string>{"bad.zip", "elsewhere", "web", "web/fine.txt",
                                                         "web/good.txt", "web/link"}));
}

// The destination's links are judged by the shared containment rule: one that
// stays inside is written through, one that points out at nothing yet is
// refused rather than followed to create a folder or file out there.
TEST_F(ZipTest, UnzipJudgesLinksInTheDestinationByWhereTheyLead) {
    fs::create_directories(Path("web/sub"));
    fs::create_directory_symlink("sub", Path("web/inner"));
    fs::create_directory_symlink("../elsewhere", Path("web/gone"));
    fs::create_symlink("../planted.txt", Path("web/planted.txt"));
    MakeRawArchive(Path("links.zip"), {{"inner/kept.txt", "kept"},
                                       {"gone/evil.txt", "x"},
                                       {"gone/", ""},
                                       {"planted.txt", "x"},
                                       {"c:\\evil.txt", "x"},
                                       {"sub/../top.txt", "top"}});

    auto skipped = UnzipFile(Path("links.zip"), Path("web/"));
    std::sort(skipped.begin(), skipped.end());
    // Both the folder entry gone/ and a file below it are refused. The link planted.txt is not
    // written through, so it remains a link.
    EXPECT_EQ(skipped, (std::vector<std::string>{"c:\\evil.txt", "gone/", "gone/evil.txt", "planted.txt"}));
    EXPECT_EQ(Read(Path("web/sub/kept.txt")), "kept");
    EXPECT_EQ(Read(Path("web/top.txt")), "top");
    // No elsewhere folder or planted.txt appears above web/, so nothing was created through the
    // outward links.
    EXPECT_EQ(FolderListing(), (std::vector<std::string>{"links.zip", "web", "web/gone", "web/inner", "web/planted.txt",
                                                         "web/sub", "web/sub/kept.txt", "web/top.txt"}));
    EXPECT_TRUE(fs::is_symlink(Path("web/planted.txt")));
}

}  // namespace
}  // namespace zelto
