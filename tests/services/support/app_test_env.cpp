/*
 * Builds the test environment and keeps one per binary. The constructor makes a temporary program
 * folder with a stub index page and Config.ini, loads the fixture and opens the shared connection.
 * StartServer then adds a server on a loopback port the system picks. SharedAppTestEnv holds the
 * single instance and reloads the fixture when the database's day has changed; a registered gtest
 * environment frees it after the last test.
 */
#include "tests/services/support/app_test_env.h"

#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/log_lines.h"
#include "data/session/shared_connection.h"
#include "util/program_folder.h"
#include "util/text.h"
#include "util/windows1252.h"
#include "web/app_context.h"
#include "web/connector.h"
#include "web/default_web_component.h"
#include "web/server.h"

namespace zelto::test {

namespace fs = std::filesystem;

AppTestEnv::AppTestEnv(const std::string& tag) : db_(tag) {
    std::string pattern = (fs::temp_directory_path() / "zelto-app-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX inside the buffer, so afterwards pattern holds the
    // created folder's name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern + "/";
    fs::create_directories(folder_ + "webapps/zelto/public/img");
    std::ofstream(folder_ + "webapps/zelto/index.html") << "<html></html>";
    RestoreConfig();
    SetProgramFolderForTesting(folder_);
    ResetFixture();
    OpenSharedConnection();
}

AppTestEnv::~AppTestEnv() {
    // Undoes the constructor in reverse: the server stops first, then the shared connection and
    // program folder are reset, and only then is the folder removed.
    StopServer();
    ResetSharedConnectionForTesting();
    SetProgramFolderForTesting("");
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(folder_, ec);
}

void AppTestEnv::ResetFixture() {
    // Read before the load: a midnight during it leaves the older day, so the
    // next suite loads the fixture again.
    fixture_day_ = db_.Scalar("select curdate()");
    std::string sql;
    for (const std::string& table : FixtureTables()) sql += "delete from " + table + ";\n";
    db_.Execute(sql + Utf8ToWindows1252(FixtureSql()));
}

bool AppTestEnv::FixtureOfAnotherDay() const { return db_.Scalar("select curdate()") != fixture_day_; }

void AppTestEnv::StartServer(void (*mount)(web::TWebAppContext& context)) {
    // Port 0 lets the system choose a free port; Port() reads back the port actually bound.
    server_ = std::make_shared<web::TServer>("127.0.0.1", 0);
    auto context = std::make_shared<web::TWebAppContext>("zelto", true);
    context->Add<web::TDefaultWebComponent>("/");
    mount(*context);
    server_->Add(context);
    server_->Start();
    if (Port() == 0) throw std::runtime_error("the test server did not start");
}

uint16_t AppTestEnv::Port() const {
    // Returns 0 when there is no server, no connector, or a first connector that is not an HTTP
    // one.
    if (!server_ || server_->ConnectorList().empty()) return 0;
    auto connector =
        std::dynamic_pointer_cast<web::THTTPConnector>(server_->Connector(server_->ConnectorList().front()));
    return connector ? static_cast<uint16_t>(connector->BoundPort()) : 0;
}

void AppTestEnv::StopServer() {
    if (server_) server_->Stop();
    server_.reset();
}

void AppTestEnv::WriteConfig(const std::string& text) {
    // Binary mode writes the text byte for byte, and trunc drops the old content.
    std::ofstream(folder_ + "Config.ini", std::ios::binary | std::ios::trunc) << text;
}

void AppTestEnv::RestoreConfig() { db_.WriteConfigIni(folder_); }

std::vector<std::string> AppTestEnv::LogLines() const {
    return LoggedLines(folder_);
}

namespace {

std::unique_ptr<AppTestEnv> shared_env;

// Frees the shared env after the last test of the binary.
class SharedEnvCleanup : public ::testing::Environment {
public:
    void TearDown() override { shared_env.reset(); }
};

// Registered during static initialization; gtest owns the object and calls TearDown after all
// tests.
[[maybe_unused]] ::testing::Environment* const kCleanup =
    ::testing::AddGlobalTestEnvironment(new SharedEnvCleanup);

}  // namespace

AppTestEnv& SharedAppTestEnv(const std::string& tag, void (*mount)(web::TWebAppContext& context)) {
    // The tag and mount only count on the first call; later callers get the server that the first
    // suite mounted.
    if (!shared_env) {
        shared_env = std::make_unique<AppTestEnv>(tag);
        shared_env->StartServer(mount);
    } else if (shared_env->FixtureOfAnotherDay()) {
        shared_env->ResetFixture();
    }
    return *shared_env;
}

}  // namespace zelto::test
