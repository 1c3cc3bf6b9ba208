// The JSON load: each table of `cargatabela` with rows as one dataset
// envelope "<table>.json", zipped with the control record as "cargajson.zip"
// in the company's load folder. A table's query may be stored with it
// (`strsqljson`); such a query comes from a settings screen, so it is held to
// reading: a word list, a single SELECT, and a read-only transaction.
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "data/json/envelope.h"
#include "data/session/query.h"
#include "data/saver/row_state_saver.h"
#include "data/saver/sequence.h"
#include "services/bridge/general_load_sql.h"
#include "services/bridge/load_package.h"
#include "services/bridge/load_tables.h"
#include "services/bridge/load_generation_sql.h"
#include "services/bridge/loads.h"
#include "util/atomic_file.h"
#include "util/files.h"
#include "util/log.h"
#include "util/text.h"

namespace zelto::bridge {
namespace {

namespace fs = std::filesystem;

// The server's answer to a write inside a read-only transaction.
constexpr unsigned kWriteInReadOnlyTransaction = 1792;

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The words of the statement outside quotes and comments, lower-case, and
// why its shape is refused ("" when it is one plain statement).
struct StatementShape {
    std::vector<std::string> words;
    std::string refusal;
};

StatementShape ScanStatement(std::string_view sql) {
    StatementShape shape;
    bool ended = false;  // a ";" outside quotes was seen
    for (size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        if (c == '\'' || c == '"' || c == '`') {
            if (ended) return {shape.words, "mais de um comando"};
            const size_t close = sql.find(c, i + 1);
            i = close == std::string_view::npos ? sql.size() : close + 1;  // "''" reopens at once
        } else if (c == '#' || (c == '-' && next == '-' && (i + 2 >= sql.size() || std::isspace(
                                                               static_cast<unsigned char>(sql[i + 2]))))) {
            const size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (c == '/' && next == '*') {
            // "/*! ... */" and "/*M! ... */" are run by the server, not skipped.
            if (i + 2 < sql.size() && (sql[i + 2] == '!' || sql.substr(i + 2, 2) == "M!"))
                return {shape.words, "comentário executável"};
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (c == ';') {
            ended = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            if (ended) return {shape.words, "mais de um comando"};
            size_t end = i;
            while (end < sql.size() && IsWordChar(sql[end])) ++end;
            if (end == i) {
                ++i;  // punctuation
            } else {
                shape.words.push_back(Lower(sql.substr(i, end - i)));
                i = end;
            }
        }
    }
    return shape;
}

// Why a stored query may not run; "" when it may.
std::string JsonQueryRefusal(std::string_view sql) {
    static constexpr std::array<std::string_view, 6> kWriteWords = {"insert", "update", "drop",
                                                                    "table",  "trunc",  "delete"};
    const std::string lower = Lower(sql);
    for (std::string_view word : kWriteWords)
        if (lower.find(word) != std::string::npos) return "contém \"" + std::string(word) + "\"";
    StatementShape shape = ScanStatement(sql);
    if (!shape.refusal.empty()) return shape.refusal;
    if (shape.words.empty() || (shape.words.front() != "select" && shape.words.front() != "with"))
        return "não é uma consulta (select)";
    // A select can still write a file on the database server's machine.
    for (const std::string& word : shape.words)
        if (word == "outfile" || word == "dumpfile") return "grava arquivo";
    return "";
}

// Runs the query inside a read-only transaction, rolled back afterwards, so
// nothing it calls can change a row. False when the server refused a write.
bool QueryReadOnly(Connection& connection, const std::string& sql, DataSet& rows) {
    ExecuteSQL(ReadOnlyTransactionSql(), &connection);
    struct RollbackOnExit {
        Connection& connection;
        ~RollbackOnExit() {
            try {
                ExecuteSQL(RollbackSql(), &connection);
            } catch (...) {
                // A session that fails here is reset before it is used again.
            }
        }
    } rollback{connection};
    try {
        OpenQuery(rows, sql, &connection);
    } catch (const DatabaseError& error) {
        if (error.Code() == kWriteInReadOnlyTransaction) return false;
        throw;
    }
    return true;
}

void LogRefusal(const std::string& nometabela, const std::string& reason) {
    WriteLog("Carga JSON: consulta da tabela " + nometabela + " recusada (" + reason + ")");
}

// The envelope as the store side reads it: one line, CR LF, no metadata,
// nulls as null. The text is pure ASCII, so the code page changes nothing.
void SaveJsonFile(DataSet& rows, std::string_view name, const std::string& path) {
    WriteFileAtomically(path, Utf8ToAnsi(DataSetToJsonText(rows, name, true, "", true, false) + "\r\n"));
}

}  // namespace

void GenerateJsonLoad(std::string_view empresa_id, std::string_view tabelapreco_id, std::string_view /*estoque_id*/,
                      std::string_view folder) {
    ConnectionPtr connection = NewDatabaseConnection();
    SeedLoadTablesWhenEmpty(*connection);
    const std::vector<LoadTable> tables = ReadExportedTables(*connection);
    const std::string load_folder = ResolveLoadFolder(*connection, empresa_id, folder);

    // Loose files of a run that failed would otherwise lie around until the
    // table is written again; the package holds only this run's files.
    for (const std::string& stale : ListFiles(load_folder, "*.json", true)) fs::remove(stale);

    std::set<std::string> written;
    for (const LoadTable& table : tables) {
        const std::string path = load_folder + table.nometabela + ".json";
        // In any letter case, as the store's file system would.
        for (const std::string& earlier : ListFiles(load_folder, table.nometabela + ".json", true))
            fs::remove(earlier);
        const bool stored = !table.strsqljson.empty();
        if (stored) {
            const std::string refusal = JsonQueryRefusal(table.strsqljson);
            if (!refusal.empty()) {
                LogRefusal(table.nometabela, refusal);
                continue;
            }
        }
        DataSet rows;
        if (!QueryReadOnly(*connection, stored ? table.strsqljson : PlainTableQuery(table.nometabela), rows)) {
            LogRefusal(table.nometabela, "tentou gravar");
            continue;
        }
        if (rows.IsEmpty()) continue;
        SaveJsonFile(rows, table.nometabela, path);
        written.insert(path);
    }

    DataSet record;
    OpenControlRecord(record, *connection, /*with_operation_flag=*/true, empresa_id, tabelapreco_id, "JSON",
                      LoadIdText(ServerNow()));
    const std::string control_path = load_folder + "cargapdv.json";
    for (const std::string& earlier : ListFiles(load_folder, "cargapdv.json", true)) fs::remove(earlier);
    SaveJsonFile(record, "cargapdv.json", control_path);
    written.insert(control_path);

    // The folder's listing order, restricted to what this run wrote (a name
    // listed twice in `cargatabela` may have lost its file to a refusal).
    std::vector<std::string> files;
    for (std::string& file : ListFiles(load_folder, "*.json", true))
        if (written.count(file) != 0) files.push_back(std::move(file));
    PublishArchive(files, load_folder + "cargajson.zip");
    for (const std::string& file : files) fs::remove(file);

    SaveDataSetToTable(record, "cargahistorico", /*own_transaction=*/true, connection.get());
}

}  // namespace zelto::bridge
