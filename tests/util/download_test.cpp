/*
 * Checks that DownloadFile writes a body fetched from a local HTTP server into a file, and
 * replaces the old contents only when a 200 answer has arrived in full, empty bodies included. Any
 * other status, or a connection that is refused, must raise DownloadError carrying the status and
 * the status line. In those cases the earlier file must stay as it was, and no extra files may be
 * left in the folder. TinyHttpServer answers each request target from a fixed map, and ClosedPort
 * gives a loopback port with nothing listening on it.
 */
#include "util/download.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/stand_in_http_server.h"
#include "tests/support/temp_folder.h"

namespace zelto {
namespace {

using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

// The stand-in server answering by path; an unknown path gets 404 "missing".
class TinyHttpServer : public test::StandInHttpServer {
public:
    using Answer = test::StandInHttpServer::Answer;
    // The map is moved into the handler, so the server owns its answers for as long as it runs.
    // Lookup uses the exact request target, so any target not listed gets the 404 answer.
    explicit TinyHttpServer(std::map<std::string, Answer> answers)
        : StandInHttpServer([answers = std::move(answers)](const Request& request) {
              auto it = answers.find(request.Target());
              return it != answers.end() ? it->second : Answer{"HTTP/1.1 404 Not Found", "missing"};
          }) {}
};

// Gets a loopback port that is known to be free, so a connection to it is refused and the download
// fails before any HTTP status exists.
int ClosedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still zero from the value-initialisation, so the kernel picks a free port, and
    // getsockname reads that port back.
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    // Closing the socket releases the port, leaving nothing bound or listening on it when the
    // download later tries to connect.
    close(s);
    return ntohs(addr.sin_port);
}

TEST(Download, ReplacesTheFileOnlyAfterAWholeBody) {
    std::string bundle(300000, '\0');
    // The value i * 7 + 3 is truncated to a byte, and 7 shares no factor with 256, so every byte
    // value, zero included, appears in each run of 256. A body that is not text and is larger than
    // one buffer must therefore arrive unchanged.
    for (size_t i = 0; i < bundle.size(); ++i) bundle[i] = static_cast<char>(i * 7 + 3);
    TinyHttpServer server({
        {"/zelto/public/zeltojob.zip", {"HTTP/1.1 200 OK", bundle}},
        {"/empty", {"HTTP/1.1 200 OK", ""}},
        {"/moved", {"HTTP/1.1 302 Found", "elsewhere"}},
        {"/broken", {"HTTP/1.1 500 Internal Server Error", "oops"}},
    });
    TempFolder tmp;
    const std::string file = tmp.Path() + "zeltojob.zip";
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());

    // The file is filled first, so the assertion on the next lines proves the old contents were
    // replaced and not merely appended to.
    WriteFileBytes(file, "old bundle");
    DownloadFile(host + "/zelto/public/zeltojob.zip", file);  // no scheme: "http://" is put in front
    EXPECT_EQ(ReadFileBytes(file), bundle);
    // An empty 200 body still counts as a whole answer and truncates the file to zero bytes.
    DownloadFile("http://" + host + "/empty", file);
    EXPECT_EQ(ReadFileBytes(file), "");

    // Status 0 stands for "no HTTP answer at all". Its message is null because the text of a
    // connection error is not fixed, so only the status is compared for that entry.
    struct Failure { std::string address; long status; const char* message; } failures[] = {
        {host + "/missing", 404, "HTTP/1.1 404 Not Found"},
        {host + "/moved", 302, "HTTP/1.1 302 Found"},
        {host + "/broken", 500, "HTTP/1.1 500 Internal Server Error"},
        {"127.0.0.1:" + std::to_string(ClosedPort()) + "/x", 0, nullptr},
    };
    for (auto& f : failures) {
        // The file is written again on every pass, so each failure is checked against the same
        // known contents.
        WriteFileBytes(file, "kept");
        try {
            DownloadFile(f.address, file);
            // This line is reached only when DownloadFile returns normally, which no address in
            // this table should allow.
            ADD_FAILURE() << f.address << " did not fail";
        } catch (const DownloadError& e) {
            // The 302 entry shows that a redirect is reported as a failure with its own status,
            // and that its body is never written.
            EXPECT_EQ(e.Status(), f.status) << f.address;
            if (f.message) {
                EXPECT_STREQ(e.what(), f.message);
            }
        }
        EXPECT_EQ(ReadFileBytes(file), "kept") << f.address;
    }
    // Only the downloaded file is left in the folder: no temporary files behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.Path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace zelto
