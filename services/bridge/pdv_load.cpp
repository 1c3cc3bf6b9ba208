// The terminal load: the tables a store's tills refresh from, written as load
// files into the company's load folder, zipped as "PDV<id>.zip" and recorded
// in `cargahistorico` and `cargapdv`, both in one transaction. The control
// rows come last, so the bridge routes, which find packages through
// `cargahistorico`, never offer a package whose run failed.
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/dataset/dataset.h"
#include "data/saver/row_state_saver.h"
#include "data/session/connection.h"
#include "data/session/query.h"
#include "services/bridge/load_package.h"
#include "services/bridge/loads.h"
#include "services/bridge/pdv_load_sql.h"
#include "services/endpoint_kit/transaction_runner.h"
#include "util/datetime.h"
#include "util/files.h"
#include "util/zip.h"

namespace zelto::bridge {

namespace {

namespace fs = std::filesystem;

// The package's entries, in the order the tills' importer reads them.
constexpr std::array<std::string_view, 24> kPackageEntries = {
    "usuario.pdv",
    "permissao.pdv",
    "empresa.pdv",
    "pessoa.pdv",
    "condicaopagamento.pdv",
    "caixafinanceiro.pdv",
    "produto.pdv",
    "produtounidademedida.pdv",
    "produtokit.pdv",
    "categoria.pdv",
    "promocaoitem.pdv",
    "promocaoatacado.pdv",
    "promocaoquantidadedesconto.pdv",
    "promocaoquantidade.pdv",
    "promocaoquantidadebrinde.pdv",
    "promocaoprogressiva.pdv",
    "promocaodesconto.pdv",
    "promocaodescontovalor.pdv",
    "promocaorelampago.pdv",
    "contratoconvenio.pdv",
    "cupomdesconto.pdv",
    "integracaocrescevendas.pdv",
    "cupompromocionalpadrao.pdv",
    "cargapdv.pdv",
};

constexpr std::string_view kControlFile = "cargapdv.pdv";

std::string PackageName(std::string_view load_id) { return "PDV" + std::string(load_id) + ".zip"; }

// "PDV" + twelve digits + ".zip": the terminal packages; the general ones
// ("GERAL...") and "cargajson.zip" share the folder.
bool IsTerminalPackageName(std::string_view name) {
    if (name.size() != 19 || name.substr(0, 3) != "PDV" || name.substr(15) != ".zip") return false;
    for (char c : name.substr(3, 12))
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A load id read back as the moment it names; none for anything but twelve
// digits of a real date and time. The two-digit year reads as 2000 to 2099,
// the years the ids are written for.
std::optional<DateTime> ReadLoadId(std::string_view id) {
    if (id.size() != 12) return std::nullopt;
    for (char c : id)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    auto two = [&](size_t at) { return (id[at] - '0') * 10 + (id[at + 1] - '0'); };
    return DateTime::FromParts(2000 + two(0), two(2), two(4), two(6), two(8), two(10));
}

// The later of now and a minute after the newest general load. The bridge
// routes offer the greatest id, so each new package must be named no lower
// than the packages before it, whether they followed the general load's id or
// the clock. Without a readable general id, now.
std::string TerminalLoadId(Connection& connection) {
    const DateTime now = DateTime::Now();
    std::optional<DateTime> general;
    try {
        DataSet rows;
        OpenQuery(rows, NewestGeneralLoadIdSql(), &connection);
        if (!rows.IsEmpty()) {
            rows.First();
            general = ReadLoadId(rows["id"].AsString());
        }
    } catch (const std::exception&) {
        // The id only orders packages: a failed read falls back to the clock.
    }
    if (general) {
        const DateTime next = general->AddSeconds(60);
        if (next > now) return LoadIdText(next);
    }
    return LoadIdText(now);
}

std::string SaleOperationNature(Connection& connection) {
    DataSet rows;
    OpenQuery(rows, SaleOperationSettingSql(), &connection);
    if (rows.IsEmpty()) return "";
    rows.First();
    return rows["valor"].AsString();
}

// The row of the load's company among all companies; its CNPJ names the load
// folder. A company without its person row is not in the file, and a package
// whose company file lacks the store's own company is no use to its tills:
// the load stops before anything is written.
std::string CompanyCnpjOrFail(DataSet& companies, std::string_view empresa_id) {
    for (size_t i = 0; i < companies.RecordCount(); ++i) {
        const RowView row = companies.RowAt(i);
        if (row.AsString("empresa_id") == empresa_id) return row.AsString("cnpj");
    }
    throw std::runtime_error("Empresa \"" + std::string(empresa_id) +
                             "\" sem pessoa cadastrada: carga de PDV não gerada");
}

std::string LoadFolder(std::string_view folder, std::string_view cnpj) {
    if (folder.empty()) return CompanyLoadFolder(cnpj);
    std::string given = NormalizeFolder(folder);
    fs::create_directories(given);
    return given;
}

// Zips the loose files into the package, replacing one of the same name whole:
// a run under the same general load repeats the id, and the package must hold
// exactly this run's files. The archive is built under a name no reader asks
// for and renamed over the old one, so a download never finds the package
// missing or mixed; a download already reading the old one keeps its file.
void ZipPackage(const std::string& folder, std::string_view load_id) {
    std::vector<std::string> files;
    files.reserve(kPackageEntries.size());
    for (std::string_view entry : kPackageEntries) files.push_back(folder + std::string(entry));
    const std::string package = folder + PackageName(load_id);
    const std::string building = folder + "." + PackageName(load_id) + ".new";
    fs::remove(building);  // ZipFiles adds to an archive it finds
    try {
        ZipFiles(files, building);
        fs::rename(building, package);
    } catch (...) {
        std::error_code ignored;
        fs::remove(building, ignored);
        throw;
    }
}

void DeleteLooseFiles(const std::string& folder) {
    for (std::string_view entry : kPackageEntries) fs::remove(folder + std::string(entry));
}

// Terminal packages older than the one just recorded: the bridge routes only
// ever hand out the newest, so the older ones would pile up in the folder.
// A newer one (a clock set back) stays, as the routes still point at it. A
// file that cannot be removed now is tried again by the next load.
void RemoveSupersededPackages(const std::string& folder, std::string_view load_id) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!IsTerminalPackageName(name) || name.substr(3, 12) >= load_id) continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored)) fs::remove(it->path(), ignored);
    }
}

}  // namespace

void GeneratePdvLoad(std::string_view empresa_id, std::string_view tabelapreco_id,
                     std::string_view estruturacusto_id, std::string_view /*estoque_id*/, std::string_view folder) {
    ConnectionPtr connection = NewDatabaseConnection();

    DataSet companies;
    OpenQuery(companies, PdvCompaniesSql(SaleOperationNature(*connection)), connection.get());
    const std::string cnpj = CompanyCnpjOrFail(companies, empresa_id);
    const std::string load_folder = LoadFolder(folder, cnpj);
    SaveLoadFile(companies, load_folder + "empresa.pdv");

    const PdvLoadKeys keys{empresa_id, tabelapreco_id, estruturacusto_id};
    for (const PdvLoadQuery& query : PdvTableQueries(keys))
        SaveQueryAsLoadFile(query.sql, *connection, load_folder + std::string(query.table) + ".pdv");

    const std::string load_id = TerminalLoadId(*connection);
    DataSet control;
    OpenControlRecord(control, *connection, /*with_operation_flag=*/false, empresa_id, tabelapreco_id, "PDV", load_id);
    SaveLoadFile(control, load_folder + std::string(kControlFile));

    ZipPackage(load_folder, load_id);
    DeleteLooseFiles(load_folder);

    // Both control rows or neither: a run that fails between them must not
    // leave a package the routes offer (through `cargahistorico`) while its
    // `cargapdv` row is missing and the run answered as failed.
    CommitInTransaction(*connection, [&] {
        SaveDataSetToTable(control, "cargahistorico", /*own_transaction=*/false, connection.get());
        SaveDataSetToTable(control, "cargapdv", /*own_transaction=*/false, connection.get());
    });

    RemoveSupersededPackages(load_folder, load_id);
}

}  // namespace zelto::bridge
