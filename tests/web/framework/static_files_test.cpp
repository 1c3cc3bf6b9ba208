// The static-file component: media types, 200/304/404 with and without the
// context's headers, and nothing served outside the web root.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "tests/web/framework/support/http_client.h"
#include "tests/web/framework/support/test_server.h"
#include "web/default_web_component.h"

namespace zelto::web::test {
namespace {

class StaticFilesTest : public ::testing::Test {
protected:
    ProgramFolder folder;
};

// Formats a time as an HTTP date in GMT, in whole seconds, the way If-Modified-Since carries it.
std::string HttpDate(std::time_t when) {
    std::tm gmt{};
    gmtime_r(&when, &gmt);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &gmt);
    return text;
}

// Gives the file's modification time in whole seconds, the precision that HTTP dates allow.
std::time_t FileTime(const std::string& path) {
    struct stat st;
    stat(path.c_str(), &st);
    return st.st_mtime;
}

// HTML is shown inline: it has no Content-Disposition, and the context's CORS headers are added.
TEST_F(StaticFilesTest, HtmlGoesOutWithTheContextHeaders) {
    TestServer s;
    HttpAnswer answer = Fetch(s.Port(), "GET", "/zelto/index.html");
    EXPECT_EQ(answer.status_line, "HTTP/1.1 200 OK");
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=ISO-8859-1");
    EXPECT_EQ(answer.body, "<html><body>Zelto</body></html>");
    EXPECT_FALSE(answer.HasHeader("Content-Disposition"));
    EXPECT_EQ(answer.Header("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(answer.Header("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
    EXPECT_EQ(answer.Header("Access-Control-Allow-Headers"),
              "DNT,X-CustomHeader,Keep-Alive,User-Agent,X-Requested-With,If-Modified-Since,Cache-Control,Content-Type");
}

// Other types go out as attachments named after the file, with exact length and Last-Modified, and
// without the CORS headers.
TEST_F(StaticFilesTest, OtherFilesGoOutAtOnceWithoutTheContextHeaders) {
    TestServer s;
    struct {
        const char* path;
        const char* type;
        const char* name;
        size_t size;
    } cases[] = {
        {"/zelto/public/img/5.jpg", "image/jpeg", "5.jpg", 28},
        {"/zelto/style.css", "text/css", "style.css", 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpAnswer answer = Fetch(s.Port(), "GET", c.path);
        EXPECT_EQ(answer.status, 200);
        EXPECT_TRUE(answer.Header("Content-Type").starts_with(c.type)) << answer.Header("Content-Type");
        EXPECT_EQ(answer.Header("Content-Disposition"), std::string("attachment; filename=\"") + c.name + "\";");
        EXPECT_EQ(answer.Header("Content-Length"), std::to_string(c.size));
        EXPECT_EQ(answer.body.size(), c.size);
        EXPECT_FALSE(answer.HasHeader("Access-Control-Allow-Origin"));
        EXPECT_TRUE(answer.HasHeader("Last-Modified"));
    }
}

// A date one second before or after the file's time still gives 304, while a date three seconds
// after or an hour before gives 200. Only the 304 carries the CORS headers.
TEST_F(StaticFilesTest, NotModifiedWithinTwoSecondsCarriesTheContextHeaders) {
    TestServer s;
    std::time_t file_time = FileTime(folder.WebRoot() + "public/img/5.jpg");
    struct {
        std::time_t since;
        int status;
    } cases[] = {{file_time, 304}, {file_time + 1, 304}, {file_time - 1, 304}, {file_time + 3, 200},
                 {file_time - 3600, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(HttpDate(c.since));
        HttpAnswer answer =
            Fetch(s.Port(), "GET", "/zelto/public/img/5.jpg", "If-Modified-Since: " + HttpDate(c.since) + "\r\n");
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.HasHeader("Access-Control-Allow-Origin"), c.status == 304);
        if (c.status == 304) {
            EXPECT_EQ(answer.body, "");
        }
    }
}

TEST_F(StaticFilesTest, MissingFilesFoldersAndEscapesAnswer404WithoutBody) {
    TestServer s;
    // Every refusal looks the same. Percent-encoded dots and slashes or backslashes, a folder, a
    // link leading out and a missing file all get 404 with an empty body, Content-Length 0 and the
    // CORS headers.
    for (const char* path : {"/zelto/nada.txt", "/zelto/public/empty", "/zelto/public/", "/zelto/%2e%2e/secret.txt",
                             "/zelto/public/..%2F..%2F..%2Fsecret.txt", "/zelto/public/..%5C..%5C..%5Csecret.txt",
                             "/zelto/..%5Csecret.txt", "/zelto/link.txt", "/zelto/core"}) {
        SCOPED_TRACE(path);
        HttpAnswer answer = Fetch(s.Port(), "GET", path);
        EXPECT_EQ(answer.status_line, "HTTP/1.1 404 Not Found");
        EXPECT_EQ(answer.body, "");
        EXPECT_EQ(answer.Header("Content-Length"), "0");
        EXPECT_EQ(answer.Header("Access-Control-Allow-Origin"), "*");
    }
    // Climbing within the root is harmless.
    EXPECT_EQ(Fetch(s.Port(), "GET", "/zelto/public/../index.html").status, 200);
    // The path is percent-decoded as UTF-8 before lookup, so "p%C3%A1gina.txt" finds "página.txt".
    EXPECT_EQ(Fetch(s.Port(), "GET", "/zelto/p%C3%A1gina.txt").body, "acentos");
}

TEST_F(StaticFilesTest, ClientLeavingDuringADownloadCostsOnlyItsConnection) {
    // 16u << 20 is 16,777,216 bytes, far more than socket buffers hold, so the server is still
    // writing when each client goes away.
    std::ofstream(folder.WebRoot() + "big.bin", std::ios::binary) << std::string(16u << 20, 'b');
    TestServer s;
    // Each client is destroyed at the end of its iteration, which closes its socket.
    for (int i = 0; i < 5; ++i) {
        HttpClient client("127.0.0.1", s.Port());
        client.Send("GET /zelto/big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
        // Leaves without reading: the server's writes meet a closed socket.
    }
    // The server still answers a fresh connection after five broken downloads.
    EXPECT_EQ(Fetch(s.Port(), "GET", "/zelto/core/inicio").body, "inicio");
}

TEST_F(StaticFilesTest, ResolvingStaysInsideTheRootWithAndWithoutKernelHelp) {
    std::string root = std::filesystem::canonical(folder.WebRoot()).string();
    // The links are made inside the real root: one to a file within it, one back to the root
    // itself, and one to a file that does not exist.
    std::filesystem::create_symlink("public/img/5.jpg", root + "/inner-link.jpg");
    std::filesystem::create_symlink("..", root + "/public/up");
    std::filesystem::create_symlink("../nowhere.txt", root + "/dangling.txt");
    // An O_PATH descriptor of the root, which ResolveFile uses for lookups beneath it; passing -1
    // instead resolves without it.
    int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Only regular files inside the root resolve. Folders, the root, the empty name, a missing
    // file, and dangling or outward links give no value.
    struct {
        const char* path;
        const char* expected;  // relative to the root; nullptr: refused
    } cases[] = {
        {"/index.html", "/index.html"},
        {"/public//img/./5.jpg", "/public/img/5.jpg"},
        {"\\public\\img\\5.jpg", "/public/img/5.jpg"},
        {"/public/../index.html", "/index.html"},
        {"/nada/../index.html", "/index.html"},  // ".." is settled on the name, before any folder is looked at
        {"/inner-link.jpg", "/inner-link.jpg"},
        {"/public/up/index.html", "/public/up/index.html"},  // a link that stays inside
        {"/../secret.txt", nullptr},
        {"/public/../../secret.txt", nullptr},
        {"/link.txt", nullptr},  // a link that leads out
        {"/public/up/../secret.txt", nullptr},
        {"/dangling.txt", nullptr},
        {"/public/up/link.txt", nullptr},
        {"/public", nullptr},
        {"/", nullptr},
        {"", nullptr},
        {"/nada.txt", nullptr},
    };
    // The same table must hold both with the descriptor and with -1, so both ways refuse and
    // accept the same names.
    for (int root_fd : {fd, -1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.path) + (root_fd < 0 ? " (without the kernel's help)" : ""));
            // Returns the full path on success, and no value when the name is refused.
            auto file = TDefaultWebComponent::ResolveFile(root, root_fd, c.path);
            if (c.expected == nullptr) {
                EXPECT_FALSE(file.has_value()) << *file;
            } else {
                ASSERT_TRUE(file.has_value());
                EXPECT_TRUE(file->ends_with(c.expected)) << *file;
            }
        }
    }
    ::close(fd);
}

TEST_F(StaticFilesTest, TheFileSentIsTheOneOpenedBeneathTheRoot) {
    TestServer s;
    // The component holds its root open from the start, and the lookup
    // beneath it opens the file that is then sent: no second open by the
    // full path, which would fail (or find another file) once the root's path
    // no longer leads to it.
    std::filesystem::rename(folder.WebRoot(), folder.Path() + "webapps/moved");
    // After the rename no path leads to the root, yet the files still go out through the root the
    // component holds open.
    HttpAnswer css = Fetch(s.Port(), "GET", "/zelto/style.css");
    EXPECT_EQ(css.status, 200);
    EXPECT_EQ(css.Header("Content-Length"), "1024");
    EXPECT_EQ(css.body.size(), 1024u);
    EXPECT_EQ(css.Header("Content-Disposition"), "attachment; filename=\"style.css\";");
    HttpAnswer html = Fetch(s.Port(), "GET", "/zelto/index.html");
    EXPECT_EQ(html.status, 200);
    EXPECT_EQ(html.body, "<html><body>Zelto</body></html>");
    // A missing name still gets 404 beneath the moved root.
    EXPECT_EQ(Fetch(s.Port(), "GET", "/zelto/nada.txt").status, 404);
}

TEST_F(StaticFilesTest, WithoutTheStaticFolderTheContextListAnswers) {
    ProgramFolder bare(false);
    TestServer s;
    // Without a static folder nothing serves index.html, so the request falls to the plain
    // context-list 404.
    HttpAnswer missing = Fetch(s.Port(), "GET", "/zelto/index.html");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "<html> 404 Not Found</html>");
    EXPECT_EQ(Fetch(s.Port(), "GET", "/zelto/core/inicio").body, "inicio");
}

}  // namespace
}  // namespace zelto::web::test
