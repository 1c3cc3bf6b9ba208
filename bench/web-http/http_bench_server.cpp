// A small server for load tests of the HTTP layer (run.sh drives it with wrk):
//   /hello          a trivial route: a short text in UTF-8
//   /session        the same, starting a session for requests without one
//   /static/<name>  a file of the folder given, through the file-serving routine
// Usage: http_bench_server <port> <static folder>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "web/http/file_serving.h"
#include "web/http/media_types.h"
#include "web/http/server.h"

using namespace zelto::http;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <port> <static folder>\n", argv[0]);
        return 2;
    }
    std::filesystem::path root = argv[2];
    int root_fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0) {
        std::perror("static folder");
        return 2;
    }
    HttpServer server;
    server.AddBinding("127.0.0.1", static_cast<uint16_t>(std::atoi(argv[1])));
    server.SetCommandHandler([&](ConnectionContext&, Request& request, Response& response) {
        const std::string& path = request.path();
        if (path == "/hello" || path == "/session") {
            if (path == "/session") StartSession(request, response);
            response.set_content("Hello, world!");
            response.set_char_set("utf-8");
            return;
        }
        if (path.rfind("/static/", 0) == 0) {
            // As a static component would: the file opened beneath the web root
            // (the kernel keeps the walk inside), then served from that descriptor.
            std::string_view relative = std::string_view(path).substr(8);
            if (relative.find("..") == std::string_view::npos) {
                open_how how{};
                how.flags = O_RDONLY | O_CLOEXEC;
                how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
                std::string name(relative);
                int fd = static_cast<int>(::syscall(SYS_openat2, root_fd, name.c_str(), &how, sizeof how));
                if (fd >= 0) {
                    response.set_content_type(MediaTypeForFile(name));
                    try {
                        ServeOpenFile(request, response, fd, name.substr(name.rfind('/') + 1));
                        ::close(fd);
                        return;
                    } catch (const std::system_error&) {
                        ::close(fd);
                        response.set_content_type("");  // not a file: 404 below
                    }
                }
            }
        }
        response.set_status(404);
    });
    // Every answer here is a fixed text or a file sent from its descriptor:
    // the I/O threads answer them all.
    server.SetInlineRoutes([](const ConnectionContext&, const Request&) { return true; });
    server.Activate();
    std::printf("listening on %u\n", server.bound_port());
    std::fflush(stdout);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    int received = 0;
    sigwait(&signals, &received);
    server.Deactivate();
    std::printf("sessions: %zu\n", server.sessions().size());
    return 0;
}
