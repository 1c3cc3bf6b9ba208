/*
 * Fills a dataset with a table's column list. It loads the table's cache file when that succeeds,
 * and otherwise runs the columns query and saves the active result there. Names that fail
 * PlainTableName get an empty path, so they are always queried and never saved.
 */
#include "data/saver/table_metadata.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "data/dataset/dataset_file.h"
#include "data/session/query.h"
#include "data/session/table_sql.h"
#include "util/program_folder.h"

namespace zelto {

namespace {

bool PlainTableName(std::string_view name) {
    // A plain name is 1 to 64 ASCII letters, digits, underscores or dollar signs, so a name with a
    // dot or a quote is refused.
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string TableMetadataCachePath(std::string_view table) {
    if (!PlainTableName(table)) return {};
    return GetProgramFolder() + "mapeamento/" + std::string(table) + ".xml";
}

void LoadTableMetadata(std::string_view table, DataSet& dataset, Connection* connection) {
    std::string folder = GetProgramFolder() + "mapeamento";
    // EEXIST counts as success. Any other mkdir failure throws, even for a table that would never
    // be cached.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        throw std::system_error(errno, std::generic_category(), "cannot create the folder " + folder);
    std::string path = TableMetadataCachePath(table);
    if (!path.empty() && LoadDataSetFromFile(path, dataset)) return;
    OpenQuery(dataset, TableColumnsSql(table), connection);
    if (!path.empty() && dataset.Active()) SaveDataSetToFile(dataset, path);
}

}  // namespace zelto
