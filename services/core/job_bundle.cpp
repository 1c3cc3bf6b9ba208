// The employee app's web bundle: downloaded from the update server and
// unpacked into the static web root, after which the route sends the phone
// on to the app's store page.
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "services/core/operations.h"
#include "util/download.h"
#include "util/files.h"
#include "util/log.h"
#include "util/program_folder.h"
#include "util/zip.h"

namespace zelto::core {

namespace {

constexpr const char* kUpdateServerSetting = "ZELTO_UPDATE_SERVER";
constexpr std::string_view kDefaultUpdateServer = "atualizacao.zelto.com.br";
constexpr std::string_view kBundlePort = ":8999";
constexpr std::string_view kBundlePath = "/zelto/public/zeltojob.zip";
constexpr std::string_view kStoreHost = "https://play.google.com";
constexpr std::string_view kJobAppPackage = "br.com.zelto.job";

// "host", or "host:port" where the server answers on another port than the
// usual one (a stand-in, a proxy).
std::string UpdateServerAddress() {
    const char* setting = std::getenv(kUpdateServerSetting);
    std::string host = setting && *setting ? std::string(setting) : std::string(kDefaultUpdateServer);
    if (host.find(':') == std::string::npos) host += kBundlePort;
    return host;
}

// The folder a bundle is unpacked into for checking, gone however the check ends.
class RemovedOnExit {
public:
    explicit RemovedOnExit(std::string folder) : folder_(std::move(folder)) {}
    ~RemovedOnExit() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    RemovedOnExit(const RemovedOnExit&) = delete;
    RemovedOnExit& operator=(const RemovedOnExit&) = delete;

private:
    std::string folder_;
};

}  // namespace

void InstallJobBundle() {
    // Two installs at once would delete each other's download and unpack
    // over each other; the second waits and installs the bundle again.
    static std::mutex installing;
    const std::lock_guard<std::mutex> lock(installing);
    const std::string root = GetProgramFolder() + "webapps/zelto/";
    const std::string download = root + "tmp/";
    const std::string bundle = download + "zeltojob.zip";
    const std::string aside = download + "check/";
    DeleteFilesInFolder(download);
    std::filesystem::create_directories(download);
    DownloadFile("http://" + UpdateServerAddress() + std::string(kBundlePath), bundle);

    // Unpacked aside first: a broken or cut bundle fails here and the app
    // keeps the files it has.
    {
        std::filesystem::remove_all(aside);
        const RemovedOnExit checked(aside);
        UnzipFile(bundle, aside);
    }

    DeleteFilesInFolder(root);
    std::filesystem::create_directories(root);
    for (const std::string& skipped : UnzipFile(bundle, root))
        WriteLog("Pacote do app: entrada fora da pasta ignorada: " + skipped);
    DeleteFilesInFolder(download);
}

std::string JobAppStoreAddress() {
    return std::string(kStoreHost) + "/store/apps/details?id=" + std::string(kJobAppPackage) + "&hl=pt_BR";
}

}  // namespace zelto::core
