// Upload publishing in a real folder: a file appears only under its final
// name, a taken name is never replaced by the free-name publishing, the
// replacing publish swaps the file in one step, and an unpublished upload
// leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <stdexcept>

#include "services/endpoint_kit/upload_files.h"
#include "tests/support/temp_folder.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(UploadFilesTest, FreeNamesNeverReplaceATakenOne) {
    TempFolder temp;
    const std::string folder = temp.Path() + "FTP/XMLPDV/";  // made on first use
    std::vector<std::string> published;
    for (const char* bytes : {"primeira", "segunda"}) {
        UploadFile file(folder);
        file.Write(bytes);
        // While it is written, the file has no name the store programs pick up.
        size_t named = 0;
        for (const std::string& name : Names(folder)) named += name.rfind(".upload-", 0) == 0 ? 0 : 1;
        EXPECT_EQ(named, published.size());
        published.push_back(file.PublishUnderFreeName("nota", ".xml"));
    }
    ASSERT_NE(published[0], published[1]);
    EXPECT_EQ(ReadFileBytes(published[0]), "primeira");
    EXPECT_EQ(ReadFileBytes(published[1]), "segunda");
    for (const std::string& name : Names(folder)) {
        EXPECT_EQ(name.rfind("nota_", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".xml") << name;
    }
    EXPECT_EQ(Names(folder).size(), 2u);
}

TEST(UploadFilesTest, ReplacingPublishAndUnpublishedUploads) {
    TempFolder temp;
    const std::string folder = temp.Path();
    {
        UploadFile file(folder);
        file.Write("velha");
        file.PublishReplacing("foto.jpg");
    }
    {
        UploadFile file(folder);
        file.Write("nova");
        file.PublishReplacing("foto.jpg");
    }
    {
        UploadFile abandoned(folder);  // a request that failed before publishing
        abandoned.Write("parte");
    }
    EXPECT_EQ(Names(folder), std::vector<std::string>{"foto.jpg"});
    EXPECT_EQ(ReadFileBytes(folder + "foto.jpg"), "nova");
}

TEST(UploadFilesTest, OnlyBareNamesArePublished) {
    const struct {
        const char* name;
        bool bare;
    } cases[] = {
        {"nota.xml", true}, {"", false},          {".", false},        {"..", false},
        {"a/b.xml", false}, {"a\\b.xml", false}, {"c:nota", false},  {"nota\x01.xml", false},
    };
    TempFolder temp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsBareUploadName(c.name), c.bare);
        if (c.bare) continue;
        UploadFile file(temp.Path());
        EXPECT_THROW(file.PublishReplacing(c.name), std::runtime_error);
    }
    EXPECT_TRUE(Names(temp.Path()).empty());
}

}  // namespace
}  // namespace zelto::test
