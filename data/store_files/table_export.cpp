#include "data/store_files/table_export.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"
#include "data/session/query.h"
#include "data/store_files/pdv_lines.h"
#include "data/store_files/table_export_sql.h"
#include "util/datetime.h"
#include "util/program_folder.h"
#include "util/zip.h"

namespace zelto {
namespace {
namespace fs = std::filesystem;

// Table and column names go into the statement as they are; callers pass
// fixed names, and anything else is refused rather than run.
void RequirePlainName(const std::string& name, const char* what) {
    bool plain = !name.empty();
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) plain = false;
    if (!plain) throw std::invalid_argument(std::string("Invalid ") + what + " name for export: '" + name + "'");
}

[[noreturn]] void FailErrno(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// A folder of this call's own under temp/, so that two exports of the same
// table never write the same working file, while the file inside keeps the
// table's name (the entry name the importer looks for).
std::string MakeWorkingFolder(const std::string& temp, const std::string& table) {
    std::string pattern = temp + table + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) FailErrno("Cannot create", pattern);
    return pattern + "/";
}

// Makes `target` a second name of `source` unless `target` exists; false when it does.
// Across file systems the bytes are first copied beside the target.
bool LinkWithoutReplacing(const std::string& source, const std::string& target) {
    if (::link(source.c_str(), target.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EXDEV) FailErrno("Cannot create", target);
    std::string copy = target + ".tmp-XXXXXX";
    int fd = ::mkostemp(copy.data(), O_CLOEXEC);
    if (fd < 0) FailErrno("Cannot create", copy);
    ::close(fd);
    std::error_code ec;
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec);
    bool linked = !ec && ::link(copy.c_str(), target.c_str()) == 0;
    int link_error = errno;
    ::unlink(copy.c_str());
    if (ec) throw std::runtime_error("Cannot copy " + source + ": " + ec.message());
    if (linked) return true;
    if (link_error == EEXIST) return false;
    errno = link_error;
    FailErrno("Cannot create", target);
}

// Gives the finished archive its package name. Two packages of one table in
// the same second differ by the random part; a name already taken is never
// replaced (that would lose the other package): the numbers after the drawn
// one are tried in turn.
std::string PublishPackage(const std::string& built, const std::string& folder, const std::string& table) {
    thread_local std::mt19937 random(std::random_device{}());
    int drawn = std::uniform_int_distribution<int>(0, 999)(random);
    std::string prefix = folder + "exp-" + DateTime::Now().Format("yyyymmddhhnnss") + "_" + table + "_";
    for (int step = 0; step < 1000; ++step) {
        std::string path = prefix + std::to_string((drawn + step) % 1000) + ".zip";
        if (LinkWithoutReplacing(built, path)) return path;
    }
    throw std::runtime_error("No free package name for table " + table + " in " + folder);
}

}  // namespace

std::string ExportTableToPdvZip(const std::string& table, const std::string& key_value,
                                const std::string& key_column) {
    RequirePlainName(table, "table");
    if (!key_column.empty()) RequirePlainName(key_column, "column");
    const std::string root = GetProgramFolder();
    const std::string packages = root + "Export/Matriz/", temp = root + "temp/";
    fs::create_directories(packages);
    fs::create_directories(temp);

    DataSet rows;
    {
        ConnectionPtr connection = CreateDatabaseConnection();
        Transaction transaction = BeginConnectionTransaction(*connection);
        OpenQuery(rows, TableExportRowsSql(table, key_column, key_value), connection.get());
        transaction.Commit();
    }

    std::vector<std::string> lines;
    TableToPdvLines(rows, lines);
    rows.Close();
    const std::string work = MakeWorkingFolder(temp, table);
    const std::string table_file = work + table + ".pdv";
    SavePdvLines(lines, table_file);
    lines = {};
    const std::string built = work + table + ".zip";
    ZipFiles({table_file}, built);
    std::string package = PublishPackage(built, packages, table);

    std::error_code ec;
    fs::remove(built, ec);
    fs::remove(table_file, ec);
    fs::remove(work, ec);
    return package;
}

}  // namespace zelto
