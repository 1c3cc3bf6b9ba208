#include "tests/web/framework/support/test_server.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/web/framework/support/example_server.h"
#include "tests/support/log_lines.h"
#include "util/program_folder.h"
#include "web/default_web_component.h"

namespace zelto::web::test {

namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace

ProgramFolder::ProgramFolder(bool with_web_root) {
    std::string pattern = (fs::temp_directory_path() / "zelto-web-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the created directory's
    // name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
    WriteFile(path_ + "secret.txt", "outside the web root");
    if (with_web_root) {
        std::string root = WebRoot();
        WriteFile(root + "index.html", "<html><body>Zelto</body></html>");
        WriteFile(root + "style.css", std::string(1024, 'c'));
        // The explicit length covers all 28 bytes of the literal (4 + 22 + 2), giving a small
        // binary file.
        WriteFile(root + "public/img/5.jpg", std::string("\xFF\xD8\xFF\xE0 not really a picture \xFF\xD9", 28));
        WriteFile(root + "página.txt", "acentos");
        fs::create_directories(root + "public/empty");
        // A link inside the web root that points at secret.txt, outside it.
        fs::create_symlink(path_ + "secret.txt", root + "link.txt");
    }
    SetProgramFolder(path_);
}

ProgramFolder::~ProgramFolder() {
    // The setting is cleared before the tree goes, so nothing is left pointing at a deleted
    // folder.
    SetProgramFolder("");
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

std::vector<std::string> ProgramFolder::LogLines() const {
    return zelto::test::LoggedLines(path_);
}

TestServer::TestServer(const std::vector<std::string>& hosts, bool start) {
    // Port 0 lets the system choose.
    server = std::make_shared<TServer>("127.0.0.1", 0);
    context = std::make_shared<TWebAppContext>("zelto", true);
    context->Add<TDefaultWebComponent>("/");
    context->Add<TExampleServer>("/core/*");
    server->Add(context);
    for (const auto& host : hosts) server->AddConnector(host, 0);
    if (start) server->Start();
}

uint16_t TestServer::Port(size_t index) const {
    const auto& keys = server->ConnectorList();
    // An index past the list yields 0, the same as a stopped connector.
    if (index >= keys.size()) return 0;
    auto connector = std::dynamic_pointer_cast<THTTPConnector>(server->Connector(keys[index]));
    // A connector that is not an HTTP connector also gives 0.
    return connector ? static_cast<uint16_t>(connector->BoundPort()) : 0;
}

}  // namespace zelto::web::test
