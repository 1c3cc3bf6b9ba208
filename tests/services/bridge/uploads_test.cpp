// The bridge's uploads through real HTTP: plain fields answered by their
// first lines, files landing whole in the FTP folder their exact extension
// picks, names that would leave the folder refused.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <stdexcept>
#include <vector>

#include "tests/services/bridge/bridge_test_support.h"
#include "tests/support/temp_folder.h"
#include "util/contained_path.h"
#include "util/text.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBoundary = "----zeltoUploadBoundary7MA4YWxk";

struct Part {
    std::string field;
    std::string file_name;  // empty: a plain form field
    std::string body;
};

std::string Multipart(const std::vector<Part>& parts, bool closed = true) {
    std::string body = "preamble the walk skips\r\n";
    for (const Part& part : parts) {
        body += "--" + std::string(kBoundary) + "\r\nContent-Disposition: form-data; name=\"" + part.field + "\"";
        if (!part.file_name.empty())
            body += "; filename=\"" + part.file_name + "\"\r\nContent-Type: application/octet-stream";
        body += "\r\n\r\n" + part.body + "\r\n";
    }
    if (closed) body += "--" + std::string(kBoundary) + "--\r\n";
    return body;
}

std::string ContentType(std::string_view media_type) {
    return "Content-Type: " + std::string(media_type) + "; boundary=" + std::string(kBoundary) + "\r\n";
}

// Bytes a line-based or text-mode writer would damage: NUL, a lone CR, CR LF
// and a line that starts like a boundary.
const std::string kBinary = std::string("\x00\x01\xff\r\n--not-the-boundary\rend", 27);

class BridgeUploadsTest : public BridgeTest {
protected:
    void SetUp() override { RemoveUploadFolders(); }
    void TearDown() override { RemoveUploadFolders(); }

    static void RemoveUploadFolders() {
        for (const char* sub : {"FTP/MovimentoPDV", "FTP/XMLPDV", "FTP/IMGUPLOAD"}) fs::remove_all(Folder() + sub);
    }

    static HttpAnswer UploadMovement(const std::vector<Part>& parts, std::string_view media = "multipart/form-data") {
        return Post("/zelto/bridge/uploadmovimento", ContentType(media), Multipart(parts));
    }
    static HttpAnswer UploadPicture(const std::vector<Part>& parts, std::string_view media = "application/form-data") {
        return Post("/zelto/bridge/uploadimg", "Accept: text/html\r\n" + ContentType(media), Multipart(parts));
    }

    // Every entry below the upload folders, "XMLPDV/nota_12.xml", hidden ones too.
    static std::set<std::string> UploadedFiles() {
        std::set<std::string> files;
        const fs::path ftp = Folder() + "FTP";
        for (const char* sub : {"MovimentoPDV", "XMLPDV", "IMGUPLOAD"}) {
            if (!fs::exists(ftp / sub)) continue;
            for (const auto& entry : fs::recursive_directory_iterator(ftp / sub))
                if (!entry.is_directory()) files.insert(entry.path().lexically_relative(ftp).string());
        }
        return files;
    }

    static std::string Read(const std::string& relative) { return ReadFileBytes(Folder() + "FTP/" + relative); }
};

// The one file whose name matches `pattern` (with the suffix as its first
// group, checked to lie in 0..9998 without leading zeros); fails otherwise.
std::string OneMatching(const std::set<std::string>& files, const std::string& pattern) {
    const std::regex re(pattern);
    std::vector<std::string> found;
    for (const std::string& f : files) {
        std::smatch m;
        if (!std::regex_match(f, m, re)) continue;
        const std::string r = m[1].str();
        if (r.empty() || (r.size() > 1 && r[0] == '0') || std::stoi(r) > 9998) continue;
        found.push_back(f);
    }
    if (found.size() != 1) throw std::runtime_error("expected one file like " + pattern);
    return found.front();
}

TEST_F(BridgeUploadsTest, PlainFieldsAnswerTheirFirstLines) {
    const HttpAnswer answer = UploadMovement({
        {"caixa", "", "001\r\nsecond line\r\nthird"},
        {"loja", "", "Lj S\xe3o Jo\xe3o"},  // Latin-1, as the bridge program sends
        {"vazio", "", ""},
        {"lf", "", "unix\nline"},
        {"tag", "", "<img src=x onerror=alert(1)>"},
        {"amp", "", "P&D \"a\" 'b' &lt;"},
    });
    EXPECT_EQ(answer.status, 200);
    // The echo is the fields' bytes but for "&", "<" and ">", which the HTML
    // answer shows as themselves; quotes stay as sent.
    EXPECT_EQ(answer.body,
              "001Lj S\xe3o Jo\xe3ounix&lt;img src=x onerror=alert(1)&gt;P&amp;D \"a\" 'b' &amp;lt;");
    // A browser that opens it runs nothing either way.
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=ISO-8859-1");
    EXPECT_EQ(answer.Header("Content-Security-Policy"), "sandbox");
    EXPECT_TRUE(UploadedFiles().empty());
}

TEST_F(BridgeUploadsTest, FilesGoToTheirFolderByTheirExactExtension) {
    const HttpAnswer answer = UploadMovement({
        {"f1", "nota.xml", "<nfe/>"},
        {"f2", "NOTA.XML", "upper"},
        {"f3", "mov20240101.zip", kBinary},
        {"f4", "semextensao", "plain"},
        {"f5", "C:\\pastas\\do caixa\\foto.png", "png"},
        {"f6", "foto.JPG", "upper jpg"},
        {"f7", "capa.jpg", "jpg"},
        // The extension comes off where it first occurs in the name.
        {"f8", "a.zip.b.zip", "twice zip"},
        {"f9", "nota.xml.v2.xml", "twice xml"},
        {"campo", "", "ok"},
    });
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "ok");

    // Exactly these files, none of them half-written or temporary.
    const std::set<std::string> files = UploadedFiles();
    ASSERT_EQ(files.size(), 9u) << ::testing::PrintToString(files);
    EXPECT_EQ(Read(OneMatching(files, R"(MovimentoPDV/a\.b\.zip_(\d+)\.zip)")), "twice zip");
    EXPECT_EQ(Read(OneMatching(files, R"(XMLPDV/nota\.v2\.xml_(\d+)\.xml)")), "twice xml");
    EXPECT_EQ(Read(OneMatching(files, R"(XMLPDV/nota_(\d+)\.xml)")), "<nfe/>");
    EXPECT_EQ(Read(OneMatching(files, R"(MovimentoPDV/NOTA_(\d+)\.XML)")), "upper");
    EXPECT_EQ(Read(OneMatching(files, R"(MovimentoPDV/mov20240101_(\d+)\.zip)")), kBinary);
    EXPECT_EQ(Read(OneMatching(files, R"(MovimentoPDV/semextensao_(\d+))")), "plain");
    EXPECT_EQ(Read(OneMatching(files, R"(MovimentoPDV/foto_(\d+)\.JPG)")), "upper jpg");
    EXPECT_EQ(Read("IMGUPLOAD/foto.png"), "png");
    EXPECT_EQ(Read("IMGUPLOAD/capa.jpg"), "jpg");
}

TEST_F(BridgeUploadsTest, FilesAreStoredAsSentWhateverTransferEncodingTheyDeclare) {
    const std::string body = "--" + std::string(kBoundary) +
                             "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"mov.zip\""
                             "\r\nContent-Transfer-Encoding: base64\r\n\r\nbm90IGRlY29kZWQ=\r\n--" +
                             std::string(kBoundary) + "--\r\n";
    ASSERT_EQ(Post("/zelto/bridge/uploadmovimento", ContentType("multipart/form-data"), body).status, 200);
    EXPECT_EQ(Read(OneMatching(UploadedFiles(), R"(MovimentoPDV/mov_(\d+)\.zip)")), "bm90IGRlY29kZWQ=");
}

TEST_F(BridgeUploadsTest, PictureReplacesTheEarlierOneAndMovementsNever) {
    for (const char* round : {"first", "second"}) {
        EXPECT_EQ(UploadPicture({{"img", "foto.png", round}}).status, 200);
        EXPECT_EQ(UploadMovement({{"mov", "caixa.zip", round}}).status, 200);
    }
    const std::set<std::string> files = UploadedFiles();
    EXPECT_EQ(Read("IMGUPLOAD/foto.png"), "second");
    // Two movement files (unless the suffixes collided, which a free-name
    // search must not let happen: then one would hold "second" only).
    std::vector<std::string> movements;
    for (const std::string& f : files)
        if (f.starts_with("MovimentoPDV/caixa_")) movements.push_back(Read(f));
    std::sort(movements.begin(), movements.end());
    EXPECT_EQ(movements, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(files.size(), 3u) << ::testing::PrintToString(files);
}

TEST_F(BridgeUploadsTest, OtherMediaTypesSaveNothingAndAnswerEmpty) {
    const std::vector<Part> parts = {{"campo", "", "linha"}, {"f", "nota.xml", "x"}, {"i", "foto.png", "y"}};
    struct Case {
        const char* route;
        const char* media;
    } refused[] = {
        {"uploadimg", "multipart/form-data"},
        {"uploadmovimento", "application/form-data"},
        {"uploadmovimento", "text/plain"},
        {"uploadimg", "application/x-www-form-urlencoded"},
    };
    for (const Case& c : refused) {
        const HttpAnswer answer = Post(std::string("/zelto/bridge/") + c.route,
                                       "Accept: text/html\r\n" + ContentType(c.media), Multipart(parts));
        EXPECT_EQ(answer.status, 200) << c.route << " " << c.media;
        EXPECT_EQ(answer.body, "") << c.route << " " << c.media;
    }
    EXPECT_TRUE(UploadedFiles().empty()) << ::testing::PrintToString(UploadedFiles());

    // The media type is compared without regard to case, its parameters aside.
    EXPECT_EQ(UploadPicture(parts, "Application/Form-Data").body, "linha");
    EXPECT_EQ(UploadMovement(parts, "MULTIPART/form-data").body, "linha");
    EXPECT_EQ(UploadedFiles().size(), 3u) << ::testing::PrintToString(UploadedFiles());

    // Without a boundary the walk refuses the body as a whole.
    const HttpAnswer no_boundary = Post("/zelto/bridge/uploadmovimento", "Content-Type: multipart/form-data\r\n",
                                        Multipart(parts));
    EXPECT_EQ(no_boundary.status, 400);
    EXPECT_EQ(no_boundary.body, "");
}

TEST_F(BridgeUploadsTest, NamesThatAreNotBareNamesInTheirFolderAreRefused) {
    // A link already in the picture folder must not carry an upload elsewhere.
    TempFolder outside;
    outside.Write("target.png", "outside");
    fs::create_directories(Folder() + "FTP/IMGUPLOAD");
    fs::create_symlink(outside / "target.png", Folder() + "FTP/IMGUPLOAD/link.png");

    const std::string refused[] = {
        "a..b.xml", "nota:stream.xml", "D:nota.zip", std::string("nota\x01.xml"), "nota\x7f.zip", "tab\t.png",
        ".xml", ".png", "...zip", "link.png",
    };
    for (const std::string& name : refused) {
        const HttpAnswer answer = UploadMovement({
            {"campo", "", "antes"},
            {"f", "antes.zip", "saved"},
            {"f", name, "refused"},
            {"f", "depois.zip", "after the refusal"},
        });
        EXPECT_EQ(answer.status, 400) << name;
        EXPECT_EQ(answer.body, Utf8ToLatin1("Nome de arquivo inválido")) << name;
        // The part before the refused one stays; nothing of it or after it lands.
        std::set<std::string> files = UploadedFiles();
        files.erase("IMGUPLOAD/link.png");
        ASSERT_EQ(files.size(), 1u) << name << " " << ::testing::PrintToString(files);
        EXPECT_EQ(Read(OneMatching(files, R"(MovimentoPDV/antes_(\d+)\.zip)")), "saved") << name;
        RemoveUploadFolders();
        fs::create_directories(Folder() + "FTP/IMGUPLOAD");
        fs::create_symlink(outside / "target.png", Folder() + "FTP/IMGUPLOAD/link.png");
    }
    EXPECT_EQ(outside.Read("target.png"), "outside");
}

// A name the file system cannot hold is refused as such, at once, on either
// side of the limit (255 bytes here): numbered names count their longest "_N".
TEST_F(BridgeUploadsTest, NamesLongerThanTheFileSystemTakesAreRefusedAsTooLong) {
    const struct {
        std::string name;
        bool fits;
    } cases[] = {
        {std::string(246, 'm') + ".zip", true},  // + "_9998" is 255
        {std::string(247, 'm') + ".zip", false},
        {std::string(246, 'x') + ".xml", true},
        {std::string(300, 'x') + ".xml", false},
        {std::string(251, 'p') + ".png", true},  // pictures keep their name
        {std::string(252, 'p') + ".png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        RemoveUploadFolders();
        const HttpAnswer answer = UploadMovement({{"f", "antes.zip", "saved"}, {"f", c.name, "long"}});
        std::set<std::string> files = UploadedFiles();
        if (c.fits) {
            EXPECT_EQ(answer.status, 200) << answer.body;
            EXPECT_EQ(files.size(), 2u) << ::testing::PrintToString(files);
            continue;
        }
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.body, "Nome de arquivo muito longo");
        ASSERT_EQ(files.size(), 1u) << ::testing::PrintToString(files);
        EXPECT_EQ(Read(OneMatching(files, R"(MovimentoPDV/antes_(\d+)\.zip)")), "saved");
    }
}

TEST_F(BridgeUploadsTest, CutOffUploadLeavesNoFileBehind) {
    const std::string body = Multipart({{"f", "nota.xml", "<nfe>cut off"}}, /*closed=*/false);
    const HttpAnswer answer = Post("/zelto/bridge/uploadmovimento", ContentType("multipart/form-data"),
                                   body.substr(0, body.size() - 2));
    EXPECT_EQ(answer.status, 500);
    EXPECT_TRUE(UploadedFiles().empty()) << ::testing::PrintToString(UploadedFiles());
}

// A movement or XML file still waiting for its import is never replaced: with
// every suffix but two taken, two uploads of the same name land in exactly
// those two, and a third fails with nothing left behind.
TEST_F(BridgeUploadsTest, TakenNamesAreNeverReplaced) {
    const std::string folder = Folder() + "FTP/XMLPDV/";
    fs::create_directories(folder);
    for (int r = 0; r <= 9998; ++r)
        if (r != 17 && r != 4242) std::ofstream(folder + "nota_" + std::to_string(r) + ".xml") << "waiting";

    EXPECT_EQ(UploadMovement({{"f", "nota.xml", "first"}}).status, 200);
    EXPECT_EQ(UploadMovement({{"f", "nota.xml", "second"}}).status, 200);
    std::set<std::string> bodies = {Read("XMLPDV/nota_17.xml"), Read("XMLPDV/nota_4242.xml")};
    EXPECT_EQ(bodies, (std::set<std::string>{"first", "second"}));
    EXPECT_EQ(Read("XMLPDV/nota_0.xml"), "waiting");

    EXPECT_EQ(UploadMovement({{"f", "nota.xml", "third"}}).status, 500);
    EXPECT_EQ(UploadedFiles().size(), 9999u);
}

}  // namespace
}  // namespace zelto::test
