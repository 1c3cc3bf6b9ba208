// The upload file on its own: a numbered name never replaces a file, not
// even when uploads race for the last free numbers; a picture replaces its
// old file in one step; the temporary file is gone on every way out; and the
// small helpers around it (bare names, the name split, the echoed field).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/json/html_page.h"
#include "services/endpoint_kit/upload_files.h"
#include "tests/support/temp_folder.h"

namespace zelto {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// The names in `folder` (sub-folders end with "/").
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
    return names;
}

std::string NumberedName(int n) { return "nota_" + std::to_string(n) + ".xml"; }

// Every number but the last `free` ones taken (one of them by a link that
// leads out of the folder), uploads publish at once: each lands on a free
// number of its own and nothing that was there changes. With no number left,
// publishing fails and leaves nothing behind.
TEST(UploadFileTest, NumberedNamesNeverReplaceEvenWhenUploadsRaceForTheLastOnes) {
    constexpr int kFree = 8;
    TempFolder tmp;
    const std::string folder = tmp / "XMLPDV";
    fs::create_directories(folder);
    const std::string outside = tmp / "fora.xml";
    for (int n = 0; n < kUploadNumbers - kFree; ++n) {
        if (n == 17)
            fs::create_symlink(outside, folder + "/" + NumberedName(n));
        else
            test::WriteFileBytes(folder + "/" + NumberedName(n), "antigo");
    }

    std::vector<std::string> published(kFree);
    std::vector<std::thread> uploads;
    for (int i = 0; i < kFree; ++i)
        uploads.emplace_back([&, i] {
            UploadFile file(folder);
            file.Write("envio " + std::to_string(i));
            published[i] = file.PublishUnderFreeName("nota", ".xml");
        });
    for (auto& t : uploads) t.join();

    std::set<std::string> landed;
    for (int i = 0; i < kFree; ++i) {
        const fs::path path(published[i]);
        EXPECT_EQ(path.parent_path(), fs::canonical(folder));
        EXPECT_EQ(test::ReadFileBytes(published[i]), "envio " + std::to_string(i));
        landed.insert(path.filename().string());
        // The bridge program reads it as any other file of the folder.
        struct stat st {};
        ASSERT_EQ(::stat(published[i].c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
    }
    std::set<std::string> last_free;
    for (int n = kUploadNumbers - kFree; n < kUploadNumbers; ++n) last_free.insert(NumberedName(n));
    EXPECT_EQ(landed, last_free);
    // A sample of the taken names (the link at 17 is not among them).
    for (int n = 0; n < kUploadNumbers - kFree; n += 997)
        EXPECT_EQ(test::ReadFileBytes(folder + "/" + NumberedName(n)), "antigo") << n;
    EXPECT_FALSE(fs::exists(outside));

    {
        UploadFile file(folder);
        file.Write("sem lugar");
        try {
            file.PublishUnderFreeName("nota", ".xml");
            ADD_FAILURE() << "published with every number taken";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Nenhum nome livre para nota_N.xml em " + fs::canonical(folder).string());
        }
    }
    EXPECT_EQ(NamesIn(folder).size(), static_cast<size_t>(kUploadNumbers));
    EXPECT_FALSE(fs::exists(outside));
}

// A picture takes the place of the old one by rename: a reader that already
// has the old file open reads it whole, and the name shows the new one.
TEST(UploadFileTest, APictureReplacesTheOldFileInOneStep) {
    TempFolder tmp;
    const std::string folder = tmp / "IMGUPLOAD";
    tmp.Write("IMGUPLOAD/foto.jpg", "foto antiga");
    std::ifstream reader(folder + "/foto.jpg", std::ios::binary);
    {
        UploadFile file(folder);
        file.Write("foto ");
        file.Write("nova");
        EXPECT_EQ(file.PublishReplacing("foto.jpg"), fs::canonical(folder).string() + "/foto.jpg");
    }
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()), "foto antiga");
    EXPECT_EQ(tmp.Read("IMGUPLOAD/foto.jpg"), "foto nova");
    EXPECT_EQ(NamesIn(folder), (std::set<std::string>{"foto.jpg"}));
}

// Whatever happens to an upload, once it goes its folder holds what was
// published and nothing else; while it runs, its bytes sit in one temporary
// file no store program's mask picks up.
TEST(UploadFileTest, TheTemporaryFileIsGoneOnEveryWayOut) {
    const struct {
        const char* what;
        std::function<void(UploadFile&)> steps;
        std::set<std::string> left;  // besides the folder "sub/" every case starts with
    } cases[] = {
        {"published under a free name", [](UploadFile& f) { f.PublishUnderFreeName("nota", ".xml"); }, {"*"}},
        {"published replacing", [](UploadFile& f) { f.PublishReplacing("foto.png"); }, {"foto.png"}},
        {"failed mid-stream", [](UploadFile&) { throw std::runtime_error("conexão perdida"); }, {}},
        {"refused stem", [](UploadFile& f) { f.PublishUnderFreeName("../nota", ".xml"); }, {}},
        {"refused extension", [](UploadFile& f) { f.PublishUnderFreeName("nota", ".x\x01ml"); }, {}},
        {"refused picture name", [](UploadFile& f) { f.PublishReplacing(".."); }, {}},
        {"a folder in the picture's place", [](UploadFile& f) { f.PublishReplacing("sub"); }, {}},
        {"written after publishing",
         [](UploadFile& f) {
             f.PublishReplacing("foto.png");
             f.Write("mais");
         },
         {"foto.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        // A folder that does not exist yet is made.
        const std::string folder = tmp / "FTP/novo";
        fs::create_directories(folder + "/sub");
        try {
            UploadFile file(folder);
            file.Write("conteúdo");
            std::set<std::string> during = NamesIn(folder);
            during.erase("sub/");
            ASSERT_EQ(during.size(), 1u);
            EXPECT_TRUE(during.begin()->starts_with(".upload-"));
            EXPECT_TRUE(during.begin()->ends_with(".part"));
            EXPECT_EQ(during.begin()->size(), std::string(".upload-XXXXXX.part").size());
            c.steps(file);
        } catch (const std::exception&) {
        }
        std::set<std::string> left = NamesIn(folder);
        left.erase("sub/");
        if (c.left == std::set<std::string>{"*"}) {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_TRUE(left.begin()->starts_with("nota_")) << *left.begin();
        } else {
            EXPECT_EQ(left, c.left);
        }
    }
}

TEST(UploadNameTest, OnlyBareNamesAreTaken) {
    const struct {
        std::string name;
        bool bare;
    } cases[] = {
        {"nota.xml", true},
        {"foto final.JPG", true},
        {"ação.png", true},  // UTF-8 bytes are not control characters
        {".oculto", true},
        {"..x", true},
        {"...", true},
        // Names reach no command line (the bridge program is started with a
        // fixed argument): quotes, ";", "$(" and a leading "-" are names too.
        {"-importarmovimento.zip", true},
        {"nota \"1\"; $(x) `y` & z.xml", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b.xml", false},
        {"/etc", false},
        {"a\\b.xml", false},
        {"C:nota.xml", false},
        {"nota.xml:fluxo", false},
        {std::string("nota\0.xml", 9), false},
        {"nota\t.xml", false},
        {"nota\r\n.xml", false},
        {"nota\x1f.xml", false},
        {"nota\x7f.xml", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsBareUploadName(c.name), c.bare);
        if (c.bare) {
            EXPECT_NO_THROW(RequireBareUploadName(c.name));
            continue;
        }
        try {
            RequireBareUploadName(c.name);
            ADD_FAILURE() << "taken";
        } catch (const std::runtime_error& e) {
            // The name stays out of the text: it may break the log line.
            EXPECT_EQ(std::string(e.what()), "Nome de arquivo inválido no envio");
        }
    }
}

TEST(UploadNameTest, SplitAsTheStoreProgramsSplitNames) {
    const struct {
        const char* name;
        const char* stem;
        const char* extension;
    } cases[] = {
        {"nota.xml", "nota", ".xml"},       {"nota.xml.v2.xml", "nota.v2.xml", ".xml"},
        {"mov.2024.zip", "mov.2024", ".zip"}, {"FOTO.JPG", "FOTO", ".JPG"},
        {"semponto", "semponto", ""},       {".xml", "", ".xml"},
        {"nota.", "nota", "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UploadName split = SplitUploadName(c.name);
        EXPECT_EQ(split.stem, c.stem);
        EXPECT_EQ(split.extension, c.extension);
    }
}

TEST(EchoedFieldTest, EscapedSoItNeverBecomesMarkup) {
    const struct {
        const char* text;
        const char* echoed;
    } cases[] = {
        {"", ""},
        {"caixa 001", "caixa 001"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a & b", "a &amp; b"},
        {"&lt;", "&amp;lt;"},
        {"ação > 5", "ação &gt; 5"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlEscapeText(c.text), c.echoed) << c.text;
}

// However the decoder cuts the field into writes, the first line comes out
// without its line end, and what follows it is dropped.
TEST(EchoedFieldTest, FirstLineOfTheFieldWhateverItsPieces) {
    const std::string long_rest(1 << 20, 'x');
    const struct {
        std::vector<std::string> writes;
        const char* line;
    } cases[] = {
        {{}, ""},
        {{"001"}, "001"},
        {{"001\r\nsegunda\r\n"}, "001"},
        {{"001\nsegunda"}, "001"},
        {{"0", "0", "1"}, "001"},
        {{"001\r", "\nsegunda"}, "001"},
        {{"001", "\r\n", "segunda\n", "terceira"}, "001"},
        {{"\r\n001"}, ""},
        {{"a\rb\n"}, "a\rb"},
        {{"001\n", long_rest}, "001"},
    };
    for (const auto& c : cases) {
        FirstLineSink sink;
        for (const std::string& w : c.writes) sink.Write(w);
        EXPECT_EQ(sink.Line(), c.line) << ::testing::PrintToString(c.writes).substr(0, 80);
    }
}

}  // namespace
}  // namespace zelto
