/*
 * Keeps the list of tables the general and JSON loads export, plus the steps those loads share
 * around it. SeedLoadTablesWhenEmpty fills `cargatabela` from kDefaultTables through AddLoadTable,
 * but only when the table has no rows. ReadExportedTables then reads the exported rows and checks
 * every name before returning any of them. ResolveLoadFolder picks where the files go, and
 * PublishArchive swaps the finished zip into place.
 */
#include "services/bridge/load_tables.h"

#include <filesystem>
#include <stdexcept>

#include "data/session/query.h"
#include "data/saver/row_state_saver.h"
#include "services/bridge/load_package.h"
#include "services/bridge/loads.h"
#include "services/bridge/load_generation_sql.h"
#include "util/files.h"
#include "util/text.h"
#include "util/zip.h"

namespace zelto::bridge {
namespace {

namespace fs = std::filesystem;

// flagexporta defaults to true, so only the entries that spell out false are seeded as not
// exported.
struct DefaultTable {
    std::string_view nometabela;
    std::string_view modulo;
    bool flagexporta = true;
};

// The tables a new store starts with, in the order the point-of-sale program
// has always received them. "produtotabelapreco" comes twice on purpose (the
// prices go out again after the products); "Configuracao" keeps its capital,
// the name the store side files it under.
constexpr DefaultTable kDefaultTables[] = {
    {"categoria", "produto"}, {"caracteristicaproduto", "produto"}, {"estoque", "produto"},
    {"estruturacusto", "produto"}, {"estruturacustoitem", "produto"}, {"estruturacustoitemproduto", "produto"},
    {"estruturacustoproduto", "produto"}, {"fichaproducao", "produto"}, {"fichaproducaoitem", "produto"},
    {"produtocaracteristicaproduto", "produto"}, {"produtoempresa", "produto"}, {"produtoestoque", "produto"},
    {"produtoimagem", "produto"}, {"produtopessoa", "produto"}, {"produtotabelapreco", "produto"},
    {"produtounidademedida", "produto"}, {"promocao", "produto"}, {"promocaoempresa", "produto"},
    {"promocaoitem", "produto"}, {"promocaoatacado", "produto"}, {"promocaodesconto", "produto"},
    {"promocaoprogressiva", "produto"}, {"promocaoitemdesconto", "produto"}, {"marca", "produto"},
    {"unidadeafericao", "produto"}, {"unidademedida", "produto"}, {"unidadenegocio", "produto"},
    {"tabelapreco", "produto"}, {"tabelaprecoempresa", "produto"},
    {"cfop", "tributario"}, {"cnae", "tributario"}, {"cstpis", "tributario"},
    {"cstcofins", "produto"}, {"csticms", "produto"}, {"cesticms", "produto"},
    {"cstipi", "tributario"}, {"grupotributarioproduto", "tributario"}, {"grupopessoapiscofins", "tributario"},
    {"grupoprodutopiscofins", "tributario"}, {"grupoprodutopiscofinsex", "tributario"},
    {"grupotributariopessoa", "tributario"}, {"grupotributarioprodutocfop", "tributario"},
    {"grupotributarioprodutoex", "tributario"}, {"grupotributarioprodutoexcfop", "tributario"},
    {"grupotributarioprodutoipi", "tributario"}, {"mensagemfiscal", "tributario"}, {"ncm", "tributario"},
    {"Configuracao", "configuracao"}, {"contaemail", "configuracao"}, {"departamento", "configuracao"},
    {"empresa", "configuracao"}, {"imagemurl", "configuracao"}, {"localizacao", "configuracao"},
    {"permissao", "configuracao"}, {"usuario", "configuracao"}, {"pais", "configuracao"},
    {"uf", "configuracao"}, {"cidade", "configuracao"},
    {"banco", "financeiro"}, {"bandeiraconvenio", "financeiro", false}, {"centrodecusto", "financeiro"},
    {"contabancaria", "financeiro", false}, {"contratocobranca", "financeiro", false},
    {"contratoconvenio", "financeiro", false}, {"contratoconvenioparcela", "financeiro", false},
    {"formapagamento", "financeiro"}, {"planodeconta", "financeiro"}, {"statusfinanceiro", "financeiro"},
    {"caracteristicapessoa", "pessoa"}, {"pessoacaracteristicapessoa", "pessoa"}, {"pessoaempresa", "pessoa"},
    {"pessoaimagem", "pessoa"}, {"rede", "pessoa"}, {"tipocontato", "pessoa"},
    {"produto", "produto"},
    {"pessoa", "pessoa"},
    {"produtotabelapreco", "produto"}, {"cupomdesconto", "produto"},
};
// Holds the list to the 78 tables that loads.h promises. Adding or removing an entry stops the
// build until this count is changed to match.
static_assert(std::size(kDefaultTables) == 78);

// Plain ASCII ranges, with no dependence on the locale, so accented letters never pass.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// For example, "produto_2" passes, while "2produto", "pessoa-x", "" and any 65-character name
// fail.
bool IsPlainTableName(std::string_view name) {
    if (name.empty() || name.size() > 64 || IsAsciiDigit(name.front())) return false;
    for (char c : name)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_') return false;
    return true;
}

void AddLoadTable(std::string_view nometabela, bool flagexporta, std::string_view modulo, DataSet& dataset) {
    // The id is the row count plus one. Seeding from an empty dataset numbers the rows 1 to 78, so
    // the two "produtotabelapreco" rows get 15 and 77.
    const auto id = static_cast<int64_t>(dataset.RecordCount()) + 1;
    dataset.Append();
    dataset["cargatabela_id"].SetInt(id);
    dataset["nometabela"].SetString(nometabela);
    // The flag is stored as the text "1" or "0", which is how ReadExportedTables and the export
    // query compare it.
    dataset["flagexporta"].SetString(flagexporta ? "1" : "0");
    dataset["modulo"].SetString(modulo);
    dataset.Post();
}

void SeedLoadTables(Connection& connection) {
    DataSet seed;
    // The empty query supplies only the columns; every row comes from kDefaultTables, in the
    // list's order.
    OpenQuery(seed, EmptyLoadTablesSql(), &connection);
    for (const DefaultTable& table : kDefaultTables)
        AddLoadTable(table.nometabela, table.flagexporta, table.modulo, seed);
    // All 78 rows are saved in one call, inside a transaction of the save's own.
    SaveDataSetToTable(seed, "cargatabela", /*own_transaction=*/true, &connection);
}

void SeedLoadTablesWhenEmpty(Connection& connection) {
    DataSet count;
    OpenQuery(count, LoadTableCountSql(), &connection);
    count.First();
    // Seeds only at a count of zero. A table holding even one row, including a partly filled one,
    // is left as it is.
    if (count["c"].AsInt() == 0) SeedLoadTables(connection);
}

std::vector<LoadTable> ReadExportedTables(Connection& connection) {
    DataSet rows;
    OpenQuery(rows, ExportedLoadTablesSql(), &connection);
    std::vector<LoadTable> tables;
    // Every name is checked while the rows are read, so one bad row throws before the caller has
    // any list to export from.
    for (rows.First(); !rows.Eof(); rows.Next()) {
        LoadTable table;
        table.nometabela = rows["nometabela"].AsString();
        // The name becomes part of SQL and a file name: anything but a plain
        // table name stops the load before it writes a single file.
        if (!IsPlainTableName(table.nometabela))
            throw std::runtime_error("Nome de tabela inválido em cargatabela: \"" + table.nometabela + "\"");
        // Trim lets a padded " 1" count as partial; any other value, null included, leaves partial
        // false.
        table.partial = Trim(rows["flagcargaparcial"].AsString()) == "1";
        // An empty query here means the whole table is exported.
        table.strsqljson = rows["strsqljson"].AsString();
        tables.push_back(std::move(table));
    }
    return tables;
}

std::string ResolveLoadFolder(Connection& connection, std::string_view empresa_id, std::string_view folder) {
    // With no folder given, a company without a CNPJ ends in CompanyLoadFolder's exception.
    if (folder.empty()) return CompanyLoadFolder(CompanyCnpj(connection, empresa_id));
    // A folder that is given is normalised and created, with no check that it lies under
    // "FTP/CargaPDV/".
    std::string given = NormalizeFolder(folder);
    fs::create_directories(given);
    return given;
}

void PublishArchive(const std::vector<std::string>& files, const std::string& archive_path) {
    // The zip writer adds to an archive that exists, so the new one is built
    // under a name of its own first. One load runs at a time, so that name is
    // never another run's.
    const std::string building = archive_path + ".new";
    // Clears a ".new" file left by a run that stopped before the rename, so the zip writer starts
    // from nothing.
    fs::remove(building);
    ZipFiles(files, building);
    // The rename puts the finished archive in place of any older archive of that name.
    fs::rename(building, archive_path);
}

}  // namespace zelto::bridge
