// The two pages operators open in a browser: the start page (each company's
// newest load by type, with the state of the lock, the versions, the listening
// addresses and the files waiting for the bridge program) and the ten newest
// loads.
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/json/html_page.h"
#include "data/session/query.h"
#include "data/saver/record_helpers.h"
#include "data/session/shared_connection.h"
#include "services/bridge/operations.h"
#include "services/bridge/load_lock.h"
#include "services/bridge/home_pages_sql.h"
#include "services/endpoint_kit/replies.h"
#include "util/files.h"
#include "util/program_folder.h"
#include "util/version.h"

namespace zelto::bridge {

namespace {

constexpr std::string_view kHomeTitle = "Zelto - Zelto Bridge";

std::string BridgeErrorPage(std::string_view message) { return StartPageErrorPage(kHomeTitle, message); }

// The lines of "bind.txt" as the service host reads them; none without the file.
std::vector<std::string> BindLines() {
    const std::string path = GetProgramFolder() + "bind.txt";
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) return {};
    const std::string text = LoadTextFile(path);  // each line followed by CR LF
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string WaitingFilesLine(int count, std::string_view none, std::string_view some) {
    if (count < 1) return std::string(none) + "<br/>";
    return std::to_string(count) + std::string(some) + "<br/>";
}

}  // namespace

std::string BridgeHomePage() {
    auto connection = NewDatabaseConnection();
    try {
        DataSet loads;
        OpenQuery(loads, NewestLoadsByCompanySql(), connection.get());
        return DataSetToHtmlPage(loads, kHomeTitle, BridgeStatusLines());
    } catch (const std::exception& e) {
        return BridgeErrorPage(e.what());
    }
}

// A program folder without "bind.txt" or without the bridge program or the
// service executable is a normal install (the bridge may run elsewhere): it
// shows no address lines and an empty version, not the error page. The texts
// read from files are escaped like the page's values.
std::string BridgeStatusLines() {
    const std::string folder = GetProgramFolder();
    std::string lines;
    if (std::optional<std::string> started = ReadLoadLockText()) {
        lines += "<h3>CARGA JA INICIADA EM " + HtmlEscape(*started) + "</h3>";
    }
    lines += "Versão do ZeltoBridge " + FileVersion(folder + "ZeltoBridge") + "<br/>";
    lines += "Versão do WebService " + FileVersion(folder + "ZeltoWebServerSvc") + "<br/>";
    int number = 0;
    for (const std::string& line : BindLines()) {
        lines += "Bind/Linha: " + std::to_string(++number) + " Ip: " + HtmlEscape(line) + "<br/>";
    }
    lines += WaitingFilesLine(CountFiles(folder + "FTP/MovimentoPDV/*.zip"),
                              "Nenhum arquivo de movimento para importar", " arquivos de movimento para importar");
    lines += WaitingFilesLine(CountFiles(folder + "FTP/XMLPDV/*.xml"), "Nenhum arquivoxml para importar",
                              " arquivos xml para importar");
    return lines;
}

int CountFiles(const std::string& path_with_mask) {
    const size_t slash = path_with_mask.rfind('/');
    const size_t split = slash == std::string::npos ? 0 : slash + 1;
    return static_cast<int>(ListFiles(path_with_mask.substr(0, split), path_with_mask.substr(split)).size());
}

std::string RecentLoadsPage() {
    SharedConnectionLease connection = GetSharedConnection();
    try {
        DataSet loads;
        OpenQuery(loads, RecentLoadsSql(), connection.get());
        return DataSetToHtmlPage(loads, "Zelto - Últimas Cargas");
    } catch (const std::exception& e) {
        return BridgeErrorPage(e.what());
    }
}

}  // namespace zelto::bridge
