// Pictures stored through the core endpoint, laid out as files by
// "exportimg" and downloaded from the static folder: the name a download is
// offered under is the picture's id, one quoted parameter whatever the id
// holds.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/services/core/core_test_support.h"
#include "web/multipart_decoder.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class CorePictureDownloadsTest : public CoreTest {
protected:
    static std::set<std::string> Files(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().string());
        return names;
    }
};

TEST_F(CorePictureDownloadsTest, AnIdHoldingQuotesIsOneFileNameParameter) {
    const struct {
        std::string id;
        std::string disposition;
    } cases[] = {
        {"H3D-r.bat\";", "attachment; filename=\"H3D-r.bat\\\";.jpg\";"},
        {"H3D-x\"; filename*=UTF-8''r.bat;",
         "attachment; filename=\"H3D-x\\\"; filename*=UTF-8''r.bat;.jpg\";"},
        {"H3D-a\tb", "attachment; filename=\"H3D-a\tb.jpg\";"},
    };
    const std::string pictures = Folder() + "webapps/zelto/public/img/";
    const std::string thumbnails = Folder() + "webapps/zelto/public/thumb/";
    fs::create_directories(pictures);
    fs::create_directories(thumbnails);
    const std::set<std::string> earlier_pictures = Files(pictures), earlier_thumbnails = Files(thumbnails);
    Sql("delete from imagem where imagem_id like 'H3D-%'");

    json envelope;
    envelope["metadata"]["imagem"] = json::array(
        {{{"name", "imagem_id"}, {"type", "string"}, {"size", 36}}, {{"name", "imagem"}, {"type", "memo"}}});
    envelope["data"]["imagem"] = json::array();
    for (const auto& c : cases) envelope["data"]["imagem"].push_back({{"imagem_id", c.id}, {"imagem", "JPEGDATA"}});
    HttpAnswer stored = Post("/zelto/core/postdata", FormEncoded({{"tabela", "imagem"}, {"jsondata", envelope.dump()}}));
    ASSERT_EQ(stored.status, 200) << stored.body;
    ASSERT_EQ(Get("/zelto/core/exportimg").status, 200);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const HttpAnswer answer = Get("/zelto/public/img/" + UrlEncoded(c.id + ".jpg"));
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "JPEGDATA");
        const std::string disposition = answer.Header("Content-Disposition");
        EXPECT_EQ(disposition, c.disposition);
        // Read back by the HTTP rules: the id is the name, and no other parameter came with it.
        EXPECT_EQ(web::HeaderParameter(disposition, "filename"), c.id + ".jpg");
        EXPECT_EQ(web::HeaderParameter(disposition, "filename*"), "");
    }

    Sql("delete from imagem where imagem_id like 'H3D-%'");
    for (const std::string& name : Files(pictures))
        if (!earlier_pictures.contains(name)) fs::remove(name);
    for (const std::string& name : Files(thumbnails))
        if (!earlier_thumbnails.contains(name)) fs::remove(name);
}

}  // namespace
}  // namespace zelto::test
