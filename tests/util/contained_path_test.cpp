// The containment rule shared by static files, uploads and unzipping, on a
// real folder with links in and out of it, with and without the kernel's help.
#include "util/contained_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace zelto {
namespace {

namespace fs = std::filesystem;

class ContainedPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp.Write("root/a.txt", "a");
        temp.Write("root/sub/b.txt", "b");
        temp.Write("secret.txt", "outside");
        temp.Write("outdir/x.txt", "outside");
        root = fs::canonical(temp / "root").string();
        fs::create_directory_symlink(fs::canonical(temp / "outdir"), root + "/out-abs");
        fs::create_directory_symlink("../outdir", root + "/out-rel");
        fs::create_symlink("../secret.txt", root + "/secret-link");
        fs::create_symlink("../nowhere.txt", root + "/dangling-out");
        fs::create_directory_symlink("sub", root + "/in-link");
        fs::create_directory_symlink("..", root + "/sub/up");
    }

    test::TempFolder temp;
    std::string root;
};

constexpr const char* kRefused = nullptr;

TEST_F(ContainedPathTest, NamesStayInsideTheFolderOrAreRefused) {
    struct {
        std::string name;
        const char* as_request;  // the relative path it gives as a request path, or kRefused
        const char* as_stored;   // the same as an archive entry or uploaded file name
        FileKind kind;
    } cases[] = {
        {"a.txt", "a.txt", "a.txt", FileKind::kFile},
        {"sub/b.txt", "sub/b.txt", "sub/b.txt", FileKind::kFile},
        {"sub//./b.txt", "sub/b.txt", "sub/b.txt", FileKind::kFile},
        {"sub\\b.txt", "sub/b.txt", "sub/b.txt", FileKind::kFile},
        {"sub", "sub", "sub", FileKind::kFolder},
        {"", "", "", FileKind::kFolder},
        // Need not exist: unzipping and uploads ask before they create.
        {"sub/new.txt", "sub/new.txt", "sub/new.txt", FileKind::kMissing},
        {"new/deeper/c.txt", "new/deeper/c.txt", "new/deeper/c.txt", FileKind::kMissing},
        // ".." that stays inside, settled on the name before any folder is looked at.
        {"sub/../a.txt", "a.txt", "a.txt", FileKind::kFile},
        {"sub\\..\\a.txt", "a.txt", "a.txt", FileKind::kFile},
        {"missing/../a.txt", "a.txt", "a.txt", FileKind::kFile},
        {"sub/..", "", "", FileKind::kFolder},
        {"sub/up/../x.txt", "sub/x.txt", "sub/x.txt", FileKind::kMissing},
        // ".." that climbs above the folder.
        {"../secret.txt", kRefused, kRefused, FileKind::kMissing},
        {"..", kRefused, kRefused, FileKind::kMissing},
        {"sub/../../secret.txt", kRefused, kRefused, FileKind::kMissing},
        {"..\\secret.txt", kRefused, kRefused, FileKind::kMissing},
        {"sub\\..\\..\\secret.txt", kRefused, kRefused, FileKind::kMissing},
        // Links that stay inside.
        {"in-link/b.txt", "in-link/b.txt", "in-link/b.txt", FileKind::kFile},
        {"sub/up/a.txt", "sub/up/a.txt", "sub/up/a.txt", FileKind::kFile},
        // Links that lead out, to something or to nothing yet.
        {"out-abs/x.txt", kRefused, kRefused, FileKind::kMissing},
        {"out-abs/new.txt", kRefused, kRefused, FileKind::kMissing},
        {"out-rel/x.txt", kRefused, kRefused, FileKind::kMissing},
        {"secret-link", kRefused, kRefused, FileKind::kMissing},
        {"dangling-out", kRefused, kRefused, FileKind::kMissing},
        {"sub/up/secret-link", kRefused, kRefused, FileKind::kMissing},
        // A request path starts at the root; a stored name that starts with a
        // separator or a drive letter points elsewhere on the machine.
        {"/a.txt", "a.txt", kRefused, FileKind::kFile},
        {"\\sub\\b.txt", "sub/b.txt", kRefused, FileKind::kFile},
        {"C:/a.txt", "C:/a.txt", kRefused, FileKind::kMissing},
        {"c:\\a.txt", "c:/a.txt", kRefused, FileKind::kMissing},
        {"C:a.txt", "C:a.txt", kRefused, FileKind::kMissing},
        {"sub/C:/x.txt", "sub/C:/x.txt", "sub/C:/x.txt", FileKind::kMissing},
        // A NUL byte would cut the name short at the system call.
        {std::string("a.txt\0.jpg", 10), kRefused, kRefused, FileKind::kMissing},
        {std::string("sub/\0", 5), kRefused, kRefused, FileKind::kMissing},
    };
    int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int root_fd : {fd, -1}) {
        for (const auto& c : cases) {
            for (NameForm form : {NameForm::kRequestPath, NameForm::kStoredName}) {
                const char* expected = form == NameForm::kRequestPath ? c.as_request : c.as_stored;
                SCOPED_TRACE("\"" + c.name + "\"" + (form == NameForm::kRequestPath ? " as request" : " as stored") +
                             (root_fd < 0 ? " without the kernel's help" : ""));
                std::optional<ContainedPath> found = ResolveContained(root, root_fd, c.name, form);
                if (expected == kRefused) {
                    EXPECT_FALSE(found) << found->path;
                    continue;
                }
                ASSERT_TRUE(found);
                EXPECT_EQ(found->relative, expected);
                EXPECT_EQ(found->path, found->relative.empty() ? root : root + "/" + expected);
                EXPECT_EQ(found->kind, c.kind);
            }
        }
    }
    ::close(fd);
}

TEST_F(ContainedPathTest, TheFolderIsOpenedByItsCanonicalPath) {
    fs::create_directory_symlink(root, temp / "root-link");
    ContainingFolder folder(temp / "root-link/sub/..");
    EXPECT_EQ(folder.Path(), root);
    EXPECT_GE(folder.Descriptor(), 0);
    std::optional<ContainedPath> found = folder.Resolve("in-link/b.txt", NameForm::kStoredName);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, root + "/in-link/b.txt");
    EXPECT_FALSE(folder.Resolve("out-rel/x.txt", NameForm::kStoredName));

    EXPECT_THROW(ContainingFolder(temp / "missing"), fs::filesystem_error);
    EXPECT_THROW(ContainingFolder(temp / "secret.txt"), fs::filesystem_error);
}

}  // namespace
}  // namespace zelto
