// The employee app's uploads through real HTTP: the folder each file lands in
// and its numbered name, names that try to leave the folder, a taken name,
// the echoed fields, and bodies that are not uploads; then the shared upload
// file on its own (the replacing mode the bridge's pictures use).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "services/endpoint_kit/upload_files.h"
#include "tests/services/jobs/jobs_test_support.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBoundary = "----jnUploadBoundary7MA4YWxk";

struct Part {
    std::string name;
    std::optional<std::string> file_name;
    std::string content;
    std::string headers = "";  // further header lines, each ending in CR LF
};

std::string MultipartBody(const std::vector<Part>& parts) {
    std::string body;
    for (const Part& p : parts) {
        body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\"";
        if (p.file_name) body += "; filename=\"" + *p.file_name + "\"";
        body += "\r\n" + p.headers + "\r\n" + p.content + "\r\n";
    }
    return body + "--" + kBoundary + "--\r\n";
}

std::string ReadFile(const fs::path& path) {
    std::stringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every file under `folder`, relative to it.
std::set<std::string> FilesUnder(const fs::path& folder) {
    std::set<std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) files.insert(fs::relative(entry.path(), folder).generic_string());
    return files;
}

class JobsUploadsTest : public JobsTest {
protected:
    void SetUp() override { fs::remove_all(Ftp()); }
    void TearDown() override { fs::remove_all(Ftp()); }

    static fs::path Ftp() { return fs::path(Folder()) / "FTP"; }

    static HttpAnswer Upload(const std::vector<Part>& parts) {
        return Post("/zelto/jobs/uploadimg",
                    std::string("Accept: text/html\r\nContent-Type: multipart/form-data; boundary=") + kBoundary +
                        "\r\n",
                    MultipartBody(parts));
    }
};

TEST_F(JobsUploadsTest, EachFileLandsInItsFolderUnderANumberedName) {
    const struct {
        std::string sent;
        const char* folder;  // under FTP/
        const char* stem;
        const char* extension;
    } cases[] = {
        {"nota.xml", "XMLPDV", "nota", ".xml"},
        {"NOTA.XML", "MovimentoPDV", "NOTA", ".XML"},  // only ".xml" as written is a fiscal document
        {"nota.Xml", "MovimentoPDV", "nota", ".Xml"},
        {"movimento.pdv", "MovimentoPDV", "movimento", ".pdv"},
        {"foto.jpg", "MovimentoPDV", "foto", ".jpg"},
        {"sem_extensao", "MovimentoPDV", "sem_extensao", ""},
        {"dois.pontos.xml", "XMLPDV", "dois.pontos", ".xml"},
        {"nota.xml.v2.xml", "XMLPDV", "nota[.]v2[.]xml", ".xml"},  // the extension off where it first occurs
        {"a.zip.b.zip", "MovimentoPDV", "a[.]b[.]zip", ".zip"},
        {"../../x.xml", "XMLPDV", "x", ".xml"},  // the folders are dropped: the file stays inside
        {"..\\x.xml", "XMLPDV", "x", ".xml"},
        {"C:\\Users\\caixa\\..\\nota.xml", "XMLPDV", "nota", ".xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        fs::remove_all(Ftp());
        const std::string content = "<nfe>" + c.sent + "</nfe>\r\nsegunda linha\n";
        const HttpAnswer answer = Upload({{"arquivo", c.sent, content}});
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "");
        const std::set<std::string> files = FilesUnder(Ftp());
        ASSERT_EQ(files.size(), 1u);
        const std::string file = *files.begin();
        std::smatch number;
        const std::regex form(std::string(c.folder) + "/" + c.stem + "_(\\d+)" + std::regex_replace(c.extension, std::regex("\\."), "\\.") + "$");
        ASSERT_TRUE(std::regex_match(file, number, form)) << file;
        EXPECT_LE(std::stoi(number[1]), 9998);
        EXPECT_EQ(ReadFile(Ftp() / file), content);
    }
    // Nothing escaped above the program folder.
    EXPECT_FALSE(fs::exists(fs::path(Folder()).parent_path().parent_path() / "x.xml"));
}

TEST_F(JobsUploadsTest, ABase64PartIsStoredDecoded) {
    Upload({{"arquivo", "nota.xml", "PG5mZT5vaTwvbmZlPg==", "Content-Transfer-Encoding: base64\r\n"}});
    const std::set<std::string> files = FilesUnder(Ftp());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadFile(Ftp() / *files.begin()), "<nfe>oi</nfe>");
}

TEST_F(JobsUploadsTest, ATakenNameIsNeverReplaced) {
    // Every number but two is taken: each upload must find a free one.
    const fs::path folder = Ftp() / "XMLPDV";
    const std::set<int> free = {17, 4242};
    for (int n = 0; n <= 9998; ++n)
        if (!free.count(n)) WriteFile(folder / ("igual_" + std::to_string(n) + ".xml"), "antigo");

    EXPECT_EQ(Upload({{"arquivo", "igual.xml", "novo 1"}}).status, 200);
    EXPECT_EQ(Upload({{"arquivo", "igual.xml", "novo 2"}}).status, 200);
    EXPECT_EQ((std::set<std::string>{ReadFile(folder / "igual_17.xml"), ReadFile(folder / "igual_4242.xml")}),
              (std::set<std::string>{"novo 1", "novo 2"}));

    // No number left: the upload fails and leaves nothing behind.
    const HttpAnswer full = Upload({{"arquivo", "igual.xml", "novo 3"}});
    EXPECT_EQ(full.status, 500);
    const std::set<std::string> files = FilesUnder(Ftp());
    EXPECT_EQ(files.size(), 9999u);
    int old = 0;
    for (const std::string& file : files) old += ReadFile(Ftp() / file) == "antigo";
    EXPECT_EQ(old, 9997);
}

TEST_F(JobsUploadsTest, FieldsAnswerTheirFirstLineEscaped) {
    const HttpAnswer answer = Upload({
        {"a", std::nullopt, "linha <b>1</b> & mais\r\nlinha 2"},
        {"arquivo", "mov.pdv", "dados"},
        {"b", std::nullopt, "Ação\nfim"},
        {"c", std::nullopt, ""},
        {"d", std::nullopt, "x>y"},
    });
    EXPECT_EQ(answer.status, 200);
    // No character set of its own: sent as the framework's default, Latin-1.
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=ISO-8859-1");
    EXPECT_EQ(answer.body, "linha &lt;b&gt;1&lt;/b&gt; &amp; mais" "A\xE7\xE3o" "x&gt;y");
    EXPECT_EQ(FilesUnder(Ftp()).size(), 1u);
}

TEST_F(JobsUploadsTest, ANameThatCannotBeStoredFailsAfterEarlierFiles) {
    for (const std::string& name : {std::string("a:b.xml"), std::string("a\x01" "b.xml"), std::string("a\x7f.xml"),
                                    std::string("a\0b.xml", 7), std::string("C:nota.xml")}) {
        SCOPED_TRACE(name);
        fs::remove_all(Ftp());
        const HttpAnswer answer = Upload({{"primeiro", "primeiro.pdv", "ok"}, {"arquivo", name, "dados"}});
        EXPECT_EQ(answer.status, 500);
        const std::set<std::string> files = FilesUnder(Ftp());
        ASSERT_EQ(files.size(), 1u);  // no temporary file either
        EXPECT_TRUE(files.begin()->starts_with("MovimentoPDV/primeiro_")) << *files.begin();
    }
}

// Numbered names count their longest "_N" against the file system's 255 bytes.
TEST_F(JobsUploadsTest, ANameLongerThanTheFileSystemTakesIsRefusedAsTooLong) {
    const struct {
        std::string name;
        bool fits;
    } cases[] = {
        {std::string(246, 'n') + ".xml", true},
        {std::string(247, 'n') + ".xml", false},
        {std::string(400, 'm') + ".pdv", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        fs::remove_all(Ftp());
        const HttpAnswer answer = Upload({{"primeiro", "primeiro.pdv", "ok"}, {"arquivo", c.name, "dados"}});
        const std::set<std::string> files = FilesUnder(Ftp());
        if (c.fits) {
            EXPECT_EQ(answer.status, 200) << answer.body;
            EXPECT_EQ(files.size(), 2u);
            continue;
        }
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.body, "Nome de arquivo muito longo");
        ASSERT_EQ(files.size(), 1u) << ::testing::PrintToString(files);
        EXPECT_TRUE(files.begin()->starts_with("MovimentoPDV/primeiro_")) << *files.begin();
    }
}

TEST_F(JobsUploadsTest, OtherBodiesAreNotUploads) {
    const struct {
        const char* content_type;
        int status;
    } cases[] = {
        {"application/x-www-form-urlencoded", 200},
        {"text/plain", 200},
        {"application/form-data; boundary=----jnUploadBoundary7MA4YWxk", 200},
        {"multipart/form-data", 400},  // no boundary: the walker answers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content_type);
        const HttpAnswer answer =
            Post("/zelto/jobs/uploadimg", std::string("Accept: text/html\r\nContent-Type: ") + c.content_type + "\r\n",
                 MultipartBody({{"arquivo", "nota.xml", "dados"}, {"a", std::nullopt, "campo"}}));
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, "");
        EXPECT_FALSE(fs::exists(Ftp()));
    }
    // The route takes only requests that accept HTML.
    EXPECT_EQ(Post("/zelto/jobs/uploadimg",
                   std::string("Content-Type: multipart/form-data; boundary=") + kBoundary + "\r\n",
                   MultipartBody({{"arquivo", "nota.xml", "dados"}}))
                  .status,
              404);
    EXPECT_FALSE(fs::exists(Ftp()));
}

// ---- the shared upload file, as the bridge's pictures use it

TEST_F(JobsUploadsTest, AReplacingUploadReplacesOnlyInsideItsFolder) {
    const fs::path folder = Ftp() / "IMGUPLOAD";
    WriteFile(folder / "foto.png", "antiga");
    {
        UploadFile file(folder.string());
        file.Write("nova");
        EXPECT_EQ(file.PublishReplacing("foto.png"), fs::canonical(folder) / "foto.png");
    }
    EXPECT_EQ(ReadFile(folder / "foto.png"), "nova");

    // A link left in the folder does not lead the file out of it.
    const fs::path outside = fs::path(Folder()) / "fora.png";
    WriteFile(outside, "fora");
    fs::create_symlink(outside, folder / "link.png");
    {
        UploadFile file(folder.string());
        file.Write("nova");
        EXPECT_THROW(file.PublishReplacing("link.png"), std::runtime_error);
        EXPECT_THROW(file.PublishReplacing("../fora.png"), std::runtime_error);
    }
    EXPECT_EQ(ReadFile(outside), "fora");
    fs::remove(outside);

    // A file never published leaves nothing.
    {
        UploadFile file(folder.string());
        file.Write("meio arquivo");
    }
    EXPECT_EQ(FilesUnder(Ftp()), (std::set<std::string>{"IMGUPLOAD/foto.png", "IMGUPLOAD/link.png"}));
}

}  // namespace
}  // namespace zelto::test
