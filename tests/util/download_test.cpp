#include "util/download.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace zelto {
namespace {

using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

// A one-connection-at-a-time HTTP server on 127.0.0.1 and a port the system picks.
class TinyHttpServer {
public:
    struct Answer { std::string status_line; std::string body; };

    explicit TinyHttpServer(std::map<std::string, Answer> answers) : answers_(std::move(answers)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 8) != 0)
            throw std::runtime_error("cannot listen");
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TinyHttpServer() {
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    int Port() const { return port_; }

private:
    void Serve() {
        while (!stopping_) {
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buf[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(client, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            size_t start = request.find(' ') + 1;
            std::string path = request.substr(start, request.find(' ', start) - start);
            auto it = answers_.find(path);
            Answer a = it != answers_.end() ? it->second : Answer{"HTTP/1.1 404 Not Found", "missing"};
            std::string reply = a.status_line + "\r\nContent-Length: " + std::to_string(a.body.size()) +
                                "\r\nConnection: close\r\n\r\n" + a.body;
            for (size_t done = 0; done < reply.size();) {
                ssize_t n = send(client, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            close(client);
        }
    }

    std::map<std::string, Answer> answers_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

int ClosedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return ntohs(addr.sin_port);
}

TEST(Download, ReplacesTheFileOnlyAfterAWholeBody) {
    std::string bundle(300000, '\0');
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

    WriteFileBytes(file, "old bundle");
    DownloadFile(host + "/zelto/public/zeltojob.zip", file);  // no scheme: "http://" is put in front
    EXPECT_EQ(ReadFileBytes(file), bundle);
    DownloadFile("http://" + host + "/empty", file);
    EXPECT_EQ(ReadFileBytes(file), "");

    struct Failure { std::string address; long status; const char* message; } failures[] = {
        {host + "/missing", 404, "HTTP/1.1 404 Not Found"},
        {host + "/moved", 302, "HTTP/1.1 302 Found"},
        {host + "/broken", 500, "HTTP/1.1 500 Internal Server Error"},
        {"127.0.0.1:" + std::to_string(ClosedPort()) + "/x", 0, nullptr},
    };
    for (auto& f : failures) {
        WriteFileBytes(file, "kept");
        try {
            DownloadFile(f.address, file);
            ADD_FAILURE() << f.address << " did not fail";
        } catch (const DownloadError& e) {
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
