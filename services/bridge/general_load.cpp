// The general load: every table of `cargatabela` as a load file, zipped with
// its control record as "GERAL<id>.zip" in the company's load folder. The
// store's bridge program rebuilds a till's whole database from it.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/session/query.h"
#include "data/saver/row_state_saver.h"
#include "services/bridge/general_load_sql.h"
#include "services/bridge/load_package.h"
#include "services/bridge/load_tables.h"
#include "services/bridge/load_generation_sql.h"
#include "services/bridge/loads.h"
#include "util/datetime.h"
#include "util/files.h"

namespace zelto::bridge {
namespace {

namespace fs = std::filesystem;

struct Definition {
    std::string empresa_id;
    std::string tabelapreco_id;
    bool rebuild_summary = false;
};

// The definition by its id or its code; its company must exist.
Definition ReadDefinition(Connection& connection, std::string_view definition) {
    DataSet rows;
    OpenQuery(rows, LoadDefinitionSql(definition), &connection);
    if (rows.IsEmpty()) throw std::runtime_error("Carga padrão não encontrada: " + std::string(definition));
    rows.First();
    return {rows["empresa_id"].AsString(), rows["tabelapreco_id"].AsString(),
            rows["flaggerarprodutoresumo"].AsString() == "1"};
}

// The files of the work folder, ".pdv" ones first, then ".delta" ones, each
// group in listing order: the order the store side unpacks them in.
std::vector<std::string> WorkFiles(const std::string& temp) {
    std::vector<std::string> files = ListFiles(temp, "*.pdv", true);
    for (std::string& delta : ListFiles(temp, "*.delta", true)) files.push_back(std::move(delta));
    return files;
}

void DeleteFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) fs::remove(file);
}

// Deletes the work file of that name in any letter case: the store's file
// system does not tell "Produto.pdv" from "produto.pdv", so a table listed
// twice in different cases leaves one file, the later one.
void DeleteWorkFile(const std::string& temp, const std::string& file_name) {
    DeleteFiles(ListFiles(temp, file_name, true));
}

// "GERAL" followed by a twelve-digit load id and ".zip".
bool IsGeneralPackageName(const std::string& name, std::string* id) {
    constexpr std::string_view kPrefix = "GERAL", kSuffix = ".zip";
    if (name.size() != kPrefix.size() + 12 + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix))
        return false;
    *id = name.substr(kPrefix.size(), 12);
    for (char c : *id)
        if (c < '0' || c > '9') return false;
    return true;
}

// A new general package supersedes the older ones of the folder: the bridge
// only ever offers the newest, and each holds a whole database. Packages
// with a greater id (a clock set back since) stay, as do the terminal
// packages and the JSON one.
void RemoveSupersededPackages(const std::string& folder, const std::string& load_id) {
    for (const std::string& name : ListFiles(folder, "GERAL*.zip")) {
        std::string id;
        if (IsGeneralPackageName(name, &id) && id < load_id) fs::remove(folder + name);
    }
}

}  // namespace

void GenerateGeneralLoad(std::string_view definition, std::string_view folder) {
    ConnectionPtr connection = NewDatabaseConnection();
    const Definition load = ReadDefinition(*connection, definition);
    SeedLoadTablesWhenEmpty(*connection);
    const std::vector<LoadTable> tables = ReadExportedTables(*connection);
    const std::string load_folder = ResolveLoadFolder(*connection, load.empresa_id, folder);
    if (load.rebuild_summary) RebuildProductSummary(*connection);

    // The package holds exactly this run's files: whatever an earlier run
    // left in the work folder goes first.
    const std::string temp = load_folder + "temp/";
    fs::create_directories(temp);
    DeleteFiles(WorkFiles(temp));

    for (const LoadTable& table : tables) {
        DeleteWorkFile(temp, table.nometabela + ".pdv");
        DeleteWorkFile(temp, table.nometabela + ".delta");
        SaveQueryAsLoadFile(GeneralExportQuery(table.nometabela, table.partial, load.tabelapreco_id), *connection,
                            temp + table.nometabela + (table.partial ? ".delta" : ".pdv"));
    }

    const std::string load_id = LoadIdText(DateTime::Now());
    DataSet record;
    OpenControlRecord(record, *connection, /*with_operation_flag=*/true, load.empresa_id, load.tabelapreco_id,
                      "GERAL", load_id);
    DeleteWorkFile(temp, "cargapdv.pdv");
    SaveLoadFile(record, temp + "cargapdv.pdv");

    const std::vector<std::string> files = WorkFiles(temp);
    PublishArchive(files, load_folder + "GERAL" + load_id + ".zip");
    DeleteFiles(files);

    // Written last: until this row exists the bridge does not offer the package.
    SaveDataSetToTable(record, "cargahistorico", /*own_transaction=*/true, connection.get());
    RemoveSupersededPackages(load_folder, load_id);
}

}  // namespace zelto::bridge
