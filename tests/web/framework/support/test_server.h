// A server assembled the way the service host does it, over a temporary
// program folder with a static web root, for the framework's HTTP tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "web/app_context.h"
#include "web/server.h"

namespace zelto::web::test {

// A temporary program folder: webapps/zelto with index.html, style.css (1 KiB),
// public/img/5.jpg, and secret.txt beside webapps (outside the web root).
class ProgramFolder {
public:
    explicit ProgramFolder(bool with_web_root = true);
    ~ProgramFolder();
    const std::string& Path() const { return path_; }  // ends with "/"
    std::string WebRoot() const { return path_ + "webapps/zelto/"; }
    // The lines of every day's log file, the oldest day first (LoggedLines).
    std::vector<std::string> LogLines() const;

private:
    std::string path_;
};

struct TestServer {
    // hosts: one connector per host, each on a port of the system's choice;
    // none: the server's default connector on 127.0.0.1.
    explicit TestServer(const std::vector<std::string>& hosts = {}, bool start = true);

    // The port bound by connector `index` (in the order added); 0 when it is stopped.
    uint16_t Port(size_t index = 0) const;

    std::shared_ptr<TServer> server;
    std::shared_ptr<TWebAppContext> context;
};

}  // namespace zelto::web::test
