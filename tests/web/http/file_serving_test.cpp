/*
 * Exercises the file-serving helpers one by one: path confinement under a web root, media types
 * chosen by extension, and HTTP date formatting and parsing. It then runs a real HttpServer on a
 * loopback port whose handler serves files from a temporary folder, and reads the raw answers with
 * RawClient. These checks cover exact header order, Content-Disposition quoting, streaming of a
 * large body, and If-Modified-Since handling. The Date header is masked, so whole answers can be
 * compared as strings.
 */
#include "web/http/file_serving.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <fstream>
#include <regex>

#include "raw_client.h"
#include "util/file_descriptor.h"
#include "web/http/http_date.h"
#include "web/http/media_types.h"
#include "web/http/server.h"

namespace zelto::http {
namespace {

namespace fs = std::filesystem;
using test::RawClient;

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array
        // rather than a string literal.
        char pattern[] = "/tmp/zelto-http-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    // remove_all deletes the links the tests create as links, so the folder a link such as
    // "escape" points at is not walked through twice.
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The parent folders are created first so nested test paths work. The unnamed stream flushes
    // and closes at the end of this statement, before any test reads the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ResolveUnderRootTest, PathsLeavingTheRootAreRefused) {
    TempFolder temp;
    // The root sits two levels below the temporary folder, so "secret.txt" one level above it is
    // outside the root yet reachable by "..".
    fs::path root = temp.path() / "webapps" / "zelto";
    WriteFile(root / "public" / "a.txt", "a");
    WriteFile(temp.path() / "secret.txt", "s");
    // Three links probe resolution through the file system: "escape" points absolutely outside,
    // "inner" relatively inside, and "up" relatively to two levels above the root, which is the
    // temporary folder holding secret.txt.
    fs::create_directory_symlink(temp.path(), root / "escape");
    fs::create_directory_symlink("public", root / "inner");
    fs::create_directory_symlink("../..", root / "up");
    // Each case is checked only for whether a path comes back. The last case uses the
    // length-taking constructor so an embedded NUL byte really reaches ResolveUnderRoot.
    struct {
        std::string path;
        bool allowed;
    } cases[] = {
        {"/public/a.txt", true},
        {"/public//./a.txt", true},
        {"\\public\\a.txt", true},  // either slash separates
        {"/missing.txt", true},     // need not exist
        {"/../secret.txt", false},
        {"/public/../../secret.txt", false},
        {"/public/../a.txt", true},  // ".." that stays inside the root
        {"/missing/../public/a.txt", true},
        {"/..\\secret.txt", false},
        {"\\..\\..\\secret.txt", false},
        {"/public/..", true},  // the root itself
        {"/escape/secret.txt", false},  // a link out of the root
        {"/escape/missing.txt", false},
        {"/up/secret.txt", false},
        {"/inner/a.txt", true},  // a link that stays inside
        {std::string("/a\0b", 4), false},
    };
    for (const auto& c : cases) {
        auto resolved = ResolveUnderRoot(root, c.path);
        EXPECT_EQ(resolved.has_value(), c.allowed) << c.path;
    }
    // A resolved path is normalised lexically: "x/.." and "public/.." collapse, so "/public/.."
    // gives back the root itself.
    EXPECT_EQ(*ResolveUnderRoot(root, "/public/a.txt"), root / "public" / "a.txt");
    EXPECT_EQ(*ResolveUnderRoot(root, "/public/x/../a.txt"), root / "public" / "a.txt");
    EXPECT_EQ(*ResolveUnderRoot(root, "/public/.."), root);
    // A root that does not exist resolves nothing, even for a harmless request path.
    EXPECT_FALSE(ResolveUnderRoot(temp.path() / "missing", "/a.txt"));
}

// Extensions match without regard to case ("5.JPG"), and only the last path component counts:
// "dir.d/file" has no extension.
TEST(MediaTypesTest, ByExtension) {
    EXPECT_EQ(MediaTypeForFile("index.html"), "text/html");
    EXPECT_EQ(MediaTypeForFile("/x/5.JPG"), "image/jpeg");
    EXPECT_EQ(MediaTypeForFile("a.png"), "image/png");
    EXPECT_EQ(MediaTypeForFile("app.js"), "application/javascript");
    EXPECT_EQ(MediaTypeForFile("s.css"), "text/css");
    EXPECT_EQ(MediaTypeForFile("d.json"), "application/json");
    EXPECT_EQ(MediaTypeForFile("c.zip"), "application/zip");
    EXPECT_EQ(MediaTypeForFile("noextension"), "application/octet-stream");
    EXPECT_EQ(MediaTypeForFile("dir.d/file"), "application/octet-stream");
    EXPECT_EQ(MediaTypeForFile("x.unknownext"), "application/octet-stream");
}

// One instant checked in all three accepted forms. Text after the date (a "; length=" parameter)
// is ignored, but a date without "GMT" is refused.
TEST(HttpDateTest, FormatsAndParsesTheThreeForms) {
    EXPECT_EQ(FormatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(ParseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777);
    EXPECT_EQ(ParseHttpDate("Sun Nov  6 08:49:37 1994"), 784111777);
    EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT; length=12"), 784111777);
    EXPECT_EQ(ParseHttpDate("yesterday"), std::nullopt);
    EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37"), std::nullopt);
}

// Dates are computed without the C library (whose calls take its time-zone
// lock); they must agree with it across leap years, centuries and the epoch.
TEST(HttpDateTest, AgreesWithTheCLibrary) {
    // For each starting instant, twelve samples are taken over three days. The steps are a quarter
    // day plus 7 seconds, 0, 21607, ..., 237677, so the hour, minute and second fields all vary.
    for (std::time_t when : {std::time_t{0}, std::time_t{-1}, std::time_t{68255999}, std::time_t{951782400},
                             std::time_t{951868799}, std::time_t{4107542399}, std::time_t{1798761599},
                             std::time_t{-2208988800}}) {
        for (std::time_t step = 0; step < 3 * 86400; step += 86400 / 4 + 7) {
            std::time_t at = when + step;
            std::tm tm{};
            gmtime_r(&at, &tm);
            char expected[64];
            std::strftime(expected, sizeof expected, "%a, %d %b %Y %H:%M:%S GMT", &tm);
            EXPECT_EQ(FormatHttpDate(at), expected) << at;
            EXPECT_EQ(ParseHttpDate(expected), at) << expected;
        }
    }
    // A day past the month's end counts on, as timegm counts it.
    EXPECT_EQ(ParseHttpDate("Thu, 31 Feb 2024 00:00:00 GMT"), ParseHttpDate("Sat, 02 Mar 2024 00:00:00 GMT"));
    // A second of 60 carries into the next minute: 08:49:37 is 784111777, and moving back 37
    // seconds and forward 60 gives 784111800.
    EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:60 GMT"), 784111800);
}

// Names a download is offered under, and the "Content-Disposition" each gets:
// the name is one quoted parameter whatever it holds.
constexpr struct {
    const char* name;
    const char* disposition;
} kNamedDownloads[] = {
    {"5.jpg", "attachment; filename=\"5.jpg\";"},
    {"r.bat\";.jpg", "attachment; filename=\"r.bat\\\";.jpg\";"},
    {"x\"; filename*=UTF-8''r.bat;.jpg", "attachment; filename=\"x\\\"; filename*=UTF-8''r.bat;.jpg\";"},
    {"a\\b.jpg", "attachment; filename=\"a\\\\b.jpg\";"},
    {"a\\\".jpg\\", "attachment; filename=\"a\\\\\\\".jpg\\\\\";"},
    // Control characters, which a quoted text cannot hold, as "_"; TAB it can.
    {"a\r\nX-Forged: 1.jpg", "attachment; filename=\"a__X-Forged: 1.jpg\";"},
    {"\x1B[31m\x7F\x01.jpg", "attachment; filename=\"_[31m__.jpg\";"},
    {"a\tb.jpg", "attachment; filename=\"a\tb.jpg\";"},
    // Bytes of a UTF-8 name go as they are.
    {"p\xC3\xA1gina \xE2\x82\xAC.txt", "attachment; filename=\"p\xC3\xA1gina \xE2\x82\xAC.txt\";"},
};

// Each test gets a fresh temporary folder, an 8-byte "5.jpg" with a fixed modification time, a
// 300000-byte patterned "big.bin", and a server bound to port 0, with the real port read back
// through bound_port().
class ServeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string big;
        // The byte at offset i is 'a' + i % 26, which lets the large-file test check sampled
        // offsets without keeping a copy.
        for (int i = 0; i < 300000; ++i) big.push_back(static_cast<char>('a' + i % 26));
        WriteFile(temp.path() / "big.bin", big);
        file = temp.path() / "5.jpg";
        WriteFile(file, "JPEGDATA");
        // The fixed time gives a known Last-Modified header and is what the If-Modified-Since
        // cases are compared against.
        struct utimbuf times{1700000000, 1700000000};
        utime(file.c_str(), &times);
        server.AddBinding("127.0.0.1", 0);
        server.SetCommandHandler([this](ConnectionContext&, Request& request, Response& response) {
            // Only "/big.bin" chooses the large file; every other path, the "/named/N" ones
            // included, serves 5.jpg with its image/jpeg type.
            fs::path served = request.path() == "/big.bin" ? temp.path() / "big.bin" : file;
            response.set_status(200);
            response.set_content_type(MediaTypeForFile(served.string()));
            if (request.path().starts_with("/named/")) {
                // "/named/" is 7 characters, so the rest of the path is taken as an index into
                // kNamedDownloads.
                const size_t which = std::stoul(std::string(request.path().substr(7)));
                FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
                // The open descriptor is served under the table's name rather than the file's own,
                // so only the Content-Disposition differs between these answers.
                ServeOpenFile(request, response, fd.get(), kNamedDownloads[which].name);
            } else {
                ServeFile(request, response, served);
            }
            // What the framework adds afterwards reaches only answers not written yet.
            response.AddHeader("Access-Control-Allow-Origin", "*");
        });
        server.Activate();
    }

    // Each call opens a new connection, sends one request whose extra header lines must each end
    // in CRLF, and reads back one answer.
    std::string Get(const std::string& extra_headers, const char* method = "GET", const char* path = "/5.jpg") {
        RawClient client("127.0.0.1", server.bound_port());
        client.Send(std::string(method) + " " + path + " HTTP/1.1\r\nHost: h\r\n" + extra_headers + "\r\n");
        // For HEAD, ReadAnswer is told not to wait for the Content-Length bytes, which never come.
        std::string answer = client.ReadAnswer(std::string_view(method) == "HEAD");
        // The Date value changes from run to run, so it is masked to allow whole-answer
        // comparison.
        return std::regex_replace(answer, std::regex("Date: [^\r]*\r\n"), "Date: *\r\n");
    }

    TempFolder temp;
    fs::path file;
    HttpServer server;
};

TEST_F(ServeFileTest, WritesHeaderAndFileAtOnce) {
    // The Content-Disposition name comes from the served file's own name. The absence of
    // Access-Control-Allow-Origin shows the answer was already written when the handler added it.
    EXPECT_EQ(Get(""),
              "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nLast-Modified: Tue, 14 Nov 2023 22:13:20 GMT\r\n"
              "Content-Length: 8\r\nContent-Disposition: attachment; filename=\"5.jpg\";\r\nDate: *\r\n\r\nJPEGDATA");
    EXPECT_EQ(Get("", "HEAD"),
              "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nLast-Modified: Tue, 14 Nov 2023 22:13:20 GMT\r\n"
              "Content-Length: 8\r\nContent-Disposition: attachment; filename=\"5.jpg\";\r\nDate: *\r\n\r\n");
}

TEST_F(ServeFileTest, TheNameIsOneQuotedParameterWhateverItHolds) {
    for (size_t i = 0; i < std::size(kNamedDownloads); ++i) {
        SCOPED_TRACE(kNamedDownloads[i].disposition);
        const std::string path = "/named/" + std::to_string(i);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n"
                                 "Last-Modified: Tue, 14 Nov 2023 22:13:20 GMT\r\nContent-Length: 8\r\n";
        EXPECT_EQ(Get("", "GET", path.c_str()), head + "Content-Disposition: " + kNamedDownloads[i].disposition +
                                                    "\r\nDate: *\r\n\r\nJPEGDATA");
    }
}

TEST_F(ServeFileTest, LargeFilesFollowTheirHead) {
    std::string answer = Get("", "GET", "/big.bin");
    // The body starts just past the first blank line; 4 skips the CRLF CRLF itself.
    size_t body = answer.find("\r\n\r\n") + 4;
    EXPECT_NE(answer.find("Content-Type: application/octet-stream\r\n"), std::string::npos);
    EXPECT_NE(answer.find("Content-Length: 300000\r\n"), std::string::npos);
    ASSERT_EQ(answer.size() - body, 300000u);
    // Offsets are sampled every 7919 bytes against the pattern written in SetUp, which catches
    // reordered or lost chunks without comparing all 300000 bytes.
    for (size_t i = 0; i < 300000; i += 7919) ASSERT_EQ(answer[body + i], 'a' + i % 26) << i;
}

// A since-date within one second either side of the file's time gives 304, and two seconds off
// does not. A date a whole day later also gets the full file, so the test treats the match as a
// window around the modification time, not as "not newer than".
TEST_F(ServeFileTest, NotModifiedWithinTwoSeconds) {
    struct {
        const char* since;
        bool not_modified;
    } cases[] = {
        {"Tue, 14 Nov 2023 22:13:20 GMT", true},
        {"Tue, 14 Nov 2023 22:13:21 GMT", true},
        {"Tue, 14 Nov 2023 22:13:19 GMT", true},
        {"Tue, 14 Nov 2023 22:13:22 GMT", false},
        {"Tue, 14 Nov 2023 22:13:18 GMT", false},
        {"Wed, 15 Nov 2023 22:13:20 GMT", false},
        {"not a date", false},
    };
    for (const auto& c : cases) {
        std::string answer = Get(std::string("If-Modified-Since: ") + c.since + "\r\n");
        if (c.not_modified) {
            // Sent after the handler returns: the framework's headers are on it.
            EXPECT_EQ(answer, "HTTP/1.1 304 Not Modified\r\nContent-Type: image/jpeg\r\nDate: *\r\n"
                              "Access-Control-Allow-Origin: *\r\n\r\n")
                << c.since;
        } else {
            EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << c.since;
            EXPECT_TRUE(answer.ends_with("JPEGDATA")) << c.since;
        }
    }
}

}  // namespace
}  // namespace zelto::http
