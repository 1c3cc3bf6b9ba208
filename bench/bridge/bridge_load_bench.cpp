// Load generation benchmark, run by hand: see README.md. The terminal and
// general loads of the bench store, each beside its own queries written by
// the database server (SELECT ... INTO OUTFILE) and packed by the zip tool.
#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bridge/bridge_bench_store.h"
#include "bench/support/bench_program_folder.h"
#include "bench/bridge/load_stages.h"
#include "bench/support/raw_mysql.h"
#include "data/session/connection.h"
#include "data/session/connection_pool.h"
#include "data/store_files/pdv_lines.h"
#include "services/bridge/loads.h"

using namespace zelto;
using Clock = bench::Clock;

namespace {

namespace fs = std::filesystem;
using bench::LoadFile;
using bench::Seconds;

// One run of the baseline: the server's export of every file, then the zip tool.
struct BaselineRun {
    // Seconds from the first export to the end of the last one, including the file removals
    // between them.
    double dump = 0;
    double zip = 0;
    // Uses += so that a name listed twice sums both exports.
    std::map<std::string, double> per_file;  // file name -> export seconds
    double Total() const { return dump + zip; }
};

// The database server writes each query's result straight to a file in the load-file layout:
// fields split by '|', each line starting with "D|" and ending in CR LF. INTO OUTFILE writes on
// the server's filesystem, so the folder must exist there under the same path. The zip tool then
// packs each distinct path once, and -j drops the folders from the entry names.
BaselineRun RunBaseline(MYSQL* m, const std::vector<LoadFile>& files, const std::string& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    BaselineRun run;
    std::vector<std::string> written;
    const auto start = Clock::now();
    for (const LoadFile& file : files) {
        const std::string path = folder + file.name;
        fs::remove(path);  // the server refuses to overwrite; a table listed twice is written twice
        const auto t0 = Clock::now();
        bench::Run(m, file.sql + " INTO OUTFILE '" + path +
                          "' FIELDS TERMINATED BY '|' LINES STARTING BY 'D|' TERMINATED BY '\r\n'");
        run.per_file[file.name] += Seconds(Clock::now() - t0);
        // A path written twice enters the zip command once.
        if (std::find(written.begin(), written.end(), path) == written.end()) written.push_back(path);
    }
    const auto dumped = Clock::now();
    std::string command = "zip -q -j " + folder + "package.zip";
    for (const std::string& path : written) command += " " + path;
    // A nonzero exit status throws before the run's times are stored.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("zip failed");
    run.dump = Seconds(dumped - start);
    run.zip = Seconds(Clock::now() - dumped);
    return run;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

// values is taken by copy, so sorting leaves the caller's order intact. For an even count the
// median is the upper middle: with 4 values it is index 2. values must not be empty; main runs at
// least once, so each vector has one entry per run.
Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// Sizes are in decimal megabytes (1e6 bytes). A missing file, or any path that is not a regular
// file, reports 0 instead of throwing.
double Megabytes(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0.0 : static_cast<double>(size) / 1e6;
}

// The newest package of a kind in the company's load folder.
std::string NewestPackage(const std::string& folder, const std::string& prefix) {
    // Picks the greatest matching name in string order. With no match, newest stays empty and the
    // result is the folder itself, whose size Megabytes reports as 0.
    std::string newest;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".zip") && name > newest) newest = name;
    }
    return folder + newest;
}

// One load under test: the file list replayed by the baseline, the generator call timed as "ours",
// and the samples from each timed run.
struct Kind {
    Kind(std::string title_, std::vector<LoadFile> files_, std::function<void()> generate_, std::string prefix)
        : title(std::move(title_)), files(std::move(files_)), generate(std::move(generate_)),
          package_prefix(std::move(prefix)) {}
    std::string title;
    std::vector<LoadFile> files;
    std::function<void()> generate;
    std::string package_prefix;
    // Each vector holds seconds, one entry per timed run, pushed together in main's loop.
    std::vector<double> ours, baseline, base_dump, base_zip;
    // Only the last timed run's per-file export times are kept, for the per-file table.
    BaselineRun last_baseline;
};

// Times are printed in milliseconds as min, median and max. The ratio divides the medians, with
// min/min beside it. The per-file rows come from the single instrumented stage run and are matched
// by name to the last baseline run; a file absent from the baseline shows 0.
void PrintKind(const Kind& kind, const std::string& load_folder, const std::string& base_folder,
               const bench::StageRun& stages) {
    const Spread ours = SpreadOf(kind.ours), base = SpreadOf(kind.baseline);
    const Spread dump = SpreadOf(kind.base_dump), zip = SpreadOf(kind.base_zip);
    std::printf("\n%s: %zu queries\n", kind.title.c_str(), kind.files.size());
    std::printf("  %-44s %9s %9s %9s\n", "ms", "min", "median", "max");
    std::printf("  %-44s %9.1f %9.1f %9.1f\n", "baseline: SELECT INTO OUTFILE", dump.min * 1e3, dump.median * 1e3,
                dump.max * 1e3);
    std::printf("  %-44s %9.1f %9.1f %9.1f\n", "baseline: zip tool", zip.min * 1e3, zip.median * 1e3, zip.max * 1e3);
    std::printf("  %-44s %9.1f %9.1f %9.1f   (%.1f MB zipped)\n", "baseline total", base.min * 1e3,
                base.median * 1e3, base.max * 1e3, Megabytes(base_folder + "package.zip"));
    std::printf("  %-44s %9.1f %9.1f %9.1f   (%.1f MB zipped)\n", "ours (generator)", ours.min * 1e3,
                ours.median * 1e3, ours.max * 1e3, Megabytes(NewestPackage(load_folder, kind.package_prefix)));
    std::printf("  ratio ours / baseline (medians): %.2f   (min/min %.2f)   target <= 1.30\n",
                ours.median / base.median, ours.min / base.min);
    std::printf("  ours by stage (one instrumented run): query %.1f + lines %.1f + save %.1f + zip %.1f = %.1f ms"
                "  (%.1f MB of files)\n",
                stages.query * 1e3, stages.lines * 1e3, stages.save * 1e3, stages.zip * 1e3, stages.Total() * 1e3,
                stages.bytes / 1e6);
    std::printf("  %-30s %9s %12s %12s %10s %10s\n", "largest files", "rows", "outfile ms", "ours ms", "query",
                "lines+save");
    for (const bench::FileStage& file : stages.Largest(6)) {
        const auto base_it = kind.last_baseline.per_file.find(file.name);
        // A merged repeated file is printed as "name xN", its times summed over the N writes.
        const std::string name = file.times > 1 ? file.name + " x" + std::to_string(file.times) : file.name;
        std::printf("  %-30s %9zu %12.1f %12.1f %10.1f %10.1f\n", name.c_str(), file.rows,
                    base_it == kind.last_baseline.per_file.end() ? 0.0 : base_it->second * 1e3,
                    (file.query + file.lines + file.save) * 1e3, file.query * 1e3, (file.lines + file.save) * 1e3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // atoi yields 0 for non-numeric text, and max clamps zero or negative counts to one run.
    // Without an argument there are 3 runs.
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);

    std::printf("building the bench store...\n");
    std::fflush(stdout);
    test::TestDatabase db("benchbridge");
    bench::GrowBenchStore(db);
    // Emptying cargatabela and then seeding it must happen before GeneralLoadFiles reads the
    // exported tables. This way the baseline replays the same list the generator uses.
    bench::UseDefaultLoadTables(db);
    const std::string folder = bench::MakeBenchProgramFolder(db.Name(), "zelto_bridgebench_");
    {
        // The braces end this connection's life before the timed work starts.
        ConnectionPtr connection = NewDatabaseConnection();
        bridge::SeedLoadTables(*connection);
    }

    const bench::Server server;
    // The baseline's client: a raw connection to the same bench database.
    MYSQL* raw = bench::Raw(server, db.Name());
    Kind pdv("terminal load (GeneratePdvLoad, LOJA CENTRO)", bench::PdvLoadFiles(), [] {
                 bridge::GeneratePdvLoad(bench::kBenchEmpresa, bench::kBenchTabelaPreco, bench::kBenchEstruturaCusto,
                                         bench::kBenchEstoque, "");
             }, "PDV");
    Kind general("general load (GenerateGeneralLoad, definition 01, default 78-row cargatabela)",
                 bench::GeneralLoadFiles(), [] { bridge::GenerateGeneralLoad(bench::kBenchDefinition, ""); },
                 "GERAL");
    // The generator writes its packages here, under the program folder and the company's CNPJ.
    // NewestPackage searches this folder for their sizes.
    const std::string load_folder = folder + "FTP/CargaPDV/" + bench::kBenchCnpj + "/";
    const std::string base_pdv = folder + "baseline_pdv/", base_general = folder + "baseline_geral/";

    // One untimed round first: the buffer pool and the page cache start warm on both sides.
    std::printf("warming up...\n");
    std::fflush(stdout);
    RunBaseline(raw, pdv.files, base_pdv);
    pdv.generate();
    RunBaseline(raw, general.files, base_general);
    general.generate();

    for (int run = 0; run < runs; ++run) {
        // Pointers are paired, so the structured binding copies pointers and the pushes below
        // reach pdv and general themselves. Within each run the terminal load goes first, and each
        // kind runs its baseline just before its generator.
        for (auto [kind, base_folder] : {std::pair{&pdv, &base_pdv}, std::pair{&general, &base_general}}) {
            kind->last_baseline = RunBaseline(raw, kind->files, *base_folder);
            kind->baseline.push_back(kind->last_baseline.Total());
            kind->base_dump.push_back(kind->last_baseline.dump);
            kind->base_zip.push_back(kind->last_baseline.zip);
            // Only the generator call is timed for "ours"; the baseline's folder setup falls
            // inside its own total.
            const auto start = Clock::now();
            kind->generate();
            kind->ours.push_back(Seconds(Clock::now() - start));
        }
        std::printf("run %d of %d done\n", run + 1, runs);
        std::fflush(stdout);
    }

    // The instrumented runs come after all timed runs and are not part of the ratio.
    const bench::StageRun pdv_stages = bench::RunStages(pdv.files, folder + "stages_pdv/");
    const bench::StageRun general_stages = bench::RunStages(general.files, folder + "stages_geral/");

    std::printf("\nstore: %s products, %s people; %d runs\n",
                db.Scalar("select count(*) from produto").c_str(), db.Scalar("select count(*) from pessoa").c_str(),
                runs);
    PrintKind(pdv, load_folder, base_pdv, pdv_stages);
    PrintKind(general, load_folder, base_general, general_stages);

    // The raw client is closed and the pooled connections are cleared before the program folder is
    // deleted.
    mysql_close(raw);
    ClearConnectionPool();
    fs::remove_all(folder);
    return 0;
}
