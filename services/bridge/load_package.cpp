/*
 * Gives the three load generators their shared pieces: the load id text, the folder for a CNPJ,
 * the control record, and the writing of load files. CompanyCnpj feeds CompanyLoadFolder, which
 * checks the CNPJ through PackagePath. SaveLoadFile writes a dataset already in memory, while
 * SaveQueryAsLoadFile streams query rows into the file.
 */
#include "services/bridge/load_package.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "data/saver/sequence.h"
#include "data/session/query.h"
#include "data/session/streamed_query.h"
#include "data/store_files/pdv_lines.h"
#include "services/bridge/load_generation_sql.h"
#include "util/program_folder.h"
#include "web/http/file_serving.h"

namespace zelto::bridge {

namespace fs = std::filesystem;

// Twelve digits with the two-digit year first, so within one century a newer time also sorts
// greater as text.
std::string LoadIdText(DateTime when) { return when.Format("yymmddhhnnss"); }

std::string LoadRootFolder() { return GetProgramFolder() + "FTP/CargaPDV/"; }

// An empty CNPJ would put the file straight into the root, so it is refused before any path is
// built.
std::optional<std::string> PackagePath(std::string_view cnpj, std::string_view file_name) {
    if (cnpj.empty()) return std::nullopt;
    std::string relative(cnpj);
    relative += '/';
    relative += file_name;
    const fs::path root = LoadRootFolder();
    std::optional<fs::path> path = http::ResolveUnderRoot(root, relative);
    // The CNPJ must name a folder of its own below the root, not the root.
    if (!path || path->parent_path() == root.parent_path()) return std::nullopt;
    // A path whose parent is the root itself is refused too, as when the CNPJ part resolves to
    // nothing.
    return path->string();
}

std::string CompanyLoadFolder(std::string_view cnpj) {
    fs::create_directories(LoadRootFolder());
    // "x" is only a probe that sends the CNPJ through PackagePath's checks; no file of that name
    // is created.
    std::optional<std::string> marker = PackagePath(cnpj, "x");
    if (!marker) throw std::runtime_error("CNPJ inválido para a pasta de carga: \"" + std::string(cnpj) + "\"");
    const fs::path folder = fs::path(*marker).parent_path();
    fs::create_directories(folder);
    return folder.string() + "/";
}

// Returns "" when there is no row, which makes CompanyLoadFolder throw rather than write to the
// root.
std::string CompanyCnpj(Connection& connection, std::string_view empresa_id) {
    DataSet rows;
    OpenQuery(rows, CompanyCnpjSql(empresa_id), &connection);
    if (rows.IsEmpty()) return "";
    rows.First();
    return rows["cnpj"].AsString();
}

void OpenControlRecord(DataSet& record, Connection& connection, bool with_operation_flag,
                       std::string_view empresa_id, std::string_view tabelapreco_id, std::string_view tipocarga,
                       std::string_view load_id) {
    // With the flag set, the whole table's columns come from OpenEmptyTable, including
    // myflagoperacao, which is then set to null. Otherwise the empty query supplies the columns.
    if (with_operation_flag) {
        OpenEmptyTable(record, "cargahistorico", &connection);
    } else {
        OpenQuery(record, EmptyLoadHistorySql(), &connection);
    }
    record.Append();
    if (with_operation_flag) record["myflagoperacao"].SetNull();
    // The same GUID fills both cargapdv_id and cargahistorico_id.
    const std::string guid = NewGuidKey();
    record["cargapdv_id"].SetString(guid);
    record["cargahistorico_id"].SetString(guid);
    record["empresa_id"].SetString(empresa_id);
    record["tabelapreco_id"].SetString(tabelapreco_id);
    record["tipocarga"].SetString(tipocarga);
    record["id"].SetString(load_id);
    record.Post();
}

// Every line is built in memory before the file is saved, so memory grows with the size of the
// table.
void SaveLoadFile(DataSet& dataset, const std::string& path) {
    std::vector<std::string> lines;
    DataSetToPdvLoadLines(dataset, lines);
    SavePdvLines(lines, path);
}

void SaveQueryAsLoadFile(std::string_view sql, Connection& connection, const std::string& path) {
    PdvLinesFile file(path, LoadFileRules());
    StreamQuery(sql, connection, [&file](DataSet& rows) { file.AddRows(rows); });
    // Commit is reached only when the stream finishes. If the query throws, the file is never
    // committed.
    file.Commit();
}

}  // namespace zelto::bridge
