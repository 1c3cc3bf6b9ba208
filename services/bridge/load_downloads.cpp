// What the bridge program downloads: the newest load id of a type, and the
// package itself. A CNPJ from the request or from a stored row names a folder
// below "FTP/CargaPDV/" only when it stays inside it; any other answers empty.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "data/session/query.h"
#include "services/bridge/operations.h"
#include "services/bridge/load_package.h"
#include "services/bridge/load_downloads_sql.h"
#include "services/endpoint_kit/one_line_fields.h"
#include "util/file_descriptor.h"
#include "web/http/response.h"

namespace zelto::bridge {

namespace {

// The column `field` of the query's first row, "" without rows or for null.
std::string FirstValue(Connection& connection, const std::string& sql, std::string_view field) {
    DataSet rows;
    OpenQuery(rows, sql, &connection);
    if (rows.IsEmpty()) return "";
    rows.First();
    return rows[field].AsString();
}

std::string PackagePathOrEmpty(std::string_view cnpj, const std::string& file_name) {
    return PackagePath(cnpj, file_name).value_or("");
}

struct Package {
    std::string path;
    std::string_view download_name;
};

// Types are compared exactly: "pdv" is no type.
std::optional<Package> PackageOfType(std::string_view cnpj, std::string_view tipo) {
    if (tipo == "PDV") return Package{GetPdvLoadZipPath(cnpj), "cargapdv.zip"};
    if (tipo == "GERAL") return Package{GetGeneralLoadZipPath(cnpj), "cargacompleta.zip"};
    if (tipo == "JSON") return Package{GetJsonLoadZipPath(cnpj), "cargajson.zip"};
    return std::nullopt;
}

}  // namespace

// By price table, for every type: a company sees the newest load of any
// company that shares its price table.
std::string GetLatestLoadId(std::string_view cnpj, std::string_view tipo) {
    auto connection = NewDatabaseConnection();
    const std::string id = FirstValue(*connection, LatestLoadIdByPriceTableSql(cnpj, tipo), "id");
    if (!id.empty()) return "Y|" + ReplyField(id);
    // The type as sent, one field of the reply.
    return FailureReply("Nenhuma carga do tipo \"" + std::string(tipo) + "\" no servidor");
}

// By the CNPJ's own company, unlike the id the bridge program asked before.
std::string GetPdvLoadZipPath(std::string_view cnpj) {
    auto connection = NewDatabaseConnection();
    const std::string id = FirstValue(*connection, LatestPdvLoadIdOfCompanySql(cnpj), "id");
    if (id.empty()) return "";
    return PackagePathOrEmpty(cnpj, "PDV" + id + ".zip");
}

// The newest general load of the price table lies in the folder of the
// company that generated it.
std::string GetGeneralLoadZipPath(std::string_view cnpj) {
    auto connection = NewDatabaseConnection();
    const std::string id = FirstValue(*connection, LatestLoadIdByPriceTableSql(cnpj, "GERAL"), "id");
    if (id.empty()) return "";
    const std::string owner = FirstValue(*connection, LoadCompanyCnpjSql(id), "cnpj");
    return PackagePathOrEmpty(owner, "GERAL" + id + ".zip");
}

std::string GetJsonLoadZipPath(std::string_view cnpj) { return PackagePathOrEmpty(cnpj, "cargajson.zip"); }

// The file goes out with its length and the kernel's sendfile; packages are
// replaced by a rename, so the open descriptor keeps reading the package it
// opened even when a new one lands meanwhile.
void SendLoadPackage(std::string_view cnpj, std::string_view tipo, web::Response& response) {
    const std::optional<Package> package = PackageOfType(cnpj, tipo);
    if (!package || package->path.empty()) return;
    FileDescriptor file(::open(package->path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;
        throw std::system_error(errno, std::generic_category(), "Cannot open " + package->path);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        throw std::system_error(errno, std::generic_category(), "Cannot read " + package->path);
    }
    if (!S_ISREG(info.st_mode)) return;
    response.set_content_disposition("attachment; filename=\"" + std::string(package->download_name) + "\"");
    response.WriteHeaderAndFile(file.get(), static_cast<uint64_t>(info.st_size));
}

}  // namespace zelto::bridge
