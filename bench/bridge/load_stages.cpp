/*
 * Rebuilds the two loads' file lists from the bridge's own SQL builders and replays them through
 * the generators' stages with timing. PdvLoadFiles and GeneralLoadFiles each open a connection of
 * their own to read a setting or the exported-table list. RunStages writes every file of such a
 * list into the folder, sums the seconds of each stage, and merges repeated names into one
 * FileStage before zipping the distinct files. Largest ranks the merged entries for printing.
 */
#include "bench/bridge/load_stages.h"

#include <algorithm>
#include <filesystem>

#include "bench/bridge/bridge_bench_store.h"
#include "bench/support/raw_mysql.h"
#include "data/dataset/dataset.h"
#include "data/session/connection.h"
#include "data/session/query.h"
#include "data/store_files/pdv_lines.h"
#include "services/bridge/general_load_sql.h"
#include "services/bridge/load_tables.h"
#include "services/bridge/pdv_load_sql.h"
#include "util/zip.h"

namespace zelto::bench {

namespace fs = std::filesystem;

// The 'valor' of the sale operation setting's first row, when one exists, becomes the nature
// passed to the company query. With no row, the nature stays empty.
std::vector<LoadFile> PdvLoadFiles() {
    ConnectionPtr connection = NewDatabaseConnection();
    DataSet setting;
    OpenQuery(setting, bridge::SaleOperationSettingSql(), connection.get());
    std::string nature;
    if (!setting.IsEmpty()) {
        setting.First();
        nature = setting["valor"].AsString();
    }
    std::vector<LoadFile> files{{"empresa.pdv", bridge::PdvCompaniesSql(nature)}};
    const bridge::PdvLoadKeys keys{kBenchEmpresa, kBenchTabelaPreco, kBenchEstruturaCusto};
    for (const bridge::PdvLoadQuery& query : bridge::PdvTableQueries(keys))
        files.push_back({std::string(query.table) + ".pdv", query.sql});
    return files;
}

std::vector<LoadFile> GeneralLoadFiles() {
    ConnectionPtr connection = NewDatabaseConnection();
    std::vector<LoadFile> files;
    for (const bridge::LoadTable& table : bridge::ReadExportedTables(*connection))
        files.push_back({table.nometabela + (table.partial ? ".delta" : ".pdv"),
                         bridge::GeneralExportQuery(table.nometabela, table.partial, kBenchTabelaPreco)});
    return files;
}

// Sorts a copy, longest first, by query + lines + save; zip time is not per file. Asking for more
// than there are returns them all.
std::vector<FileStage> StageRun::Largest(size_t count) const {
    std::vector<FileStage> sorted = files;
    std::sort(sorted.begin(), sorted.end(), [](const FileStage& a, const FileStage& b) {
        return a.query + a.lines + a.save > b.query + b.lines + b.save;
    });
    if (sorted.size() > count) sorted.resize(count);
    return sorted;
}

// Each file's rows are queried into a dataset, turned into load-file lines and saved, with a
// timestamp taken between the stages.
StageRun RunStages(const std::vector<LoadFile>& files, const std::string& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    ConnectionPtr connection = NewDatabaseConnection();
    StageRun run;
    std::vector<std::string> paths;
    for (const LoadFile& file : files) {
        FileStage stage{file.name};
        const auto t0 = Clock::now();
        DataSet rows;
        OpenQuery(rows, file.sql, connection.get());
        stage.rows = rows.RecordCount();
        const auto t1 = Clock::now();
        std::vector<std::string> lines;
        DataSetToPdvLoadLines(rows, lines);
        const auto t2 = Clock::now();
        const std::string path = folder + file.name;
        SavePdvLines(lines, path);
        const auto t3 = Clock::now();
        stage.query = Seconds(t1 - t0), stage.lines = Seconds(t2 - t1), stage.save = Seconds(t3 - t2);
        run.query += stage.query, run.lines += stage.lines, run.save += stage.save;
        // A repeated name adds its times to the first entry and bumps times, while paths keeps the
        // file once. The later write replaces the file on disk, so bytes and the zip count it
        // once.
        auto same = std::find_if(run.files.begin(), run.files.end(),
                                 [&](const FileStage& other) { return other.name == file.name; });
        if (same == run.files.end()) {
            run.files.push_back(stage);
            paths.push_back(path);
        } else {
            ++same->times;
            same->query += stage.query, same->lines += stage.lines, same->save += stage.save;
        }
    }
    for (const std::string& path : paths) run.bytes += static_cast<double>(fs::file_size(path));
    const auto t4 = Clock::now();
    ZipFiles(paths, folder + "package.zip");
    run.zip = Seconds(Clock::now() - t4);
    return run;
}

}  // namespace zelto::bench
