// Load-file and table-export benchmark, run by hand: see README.md.
#include <mysql.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"
#include "data/session/connection_pool.h"
#include "data/session/query.h"
#include "data/store_files/pdv_lines.h"
#include "data/store_files/table_export.h"
#include "services/bridge/load_package.h"
#include "util/zip.h"

#include "bench/support/bench_program_folder.h"
#include "bench/support/raw_mysql.h"

using namespace zelto;
using Clock = bench::Clock;

namespace {

using bench::Env;
using bench::Raw;
using bench::Run;
using bench::Seconds;
using bench::Server;

// Runs body the given number of times and returns the shortest wall time in seconds. The start
// value of 1e9 is what comes back when runs is zero or less, since body is then never called.
double Best(int runs, const std::function<void()>& body) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        body();
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // The first argument is the number of timed runs per measurement, read with atoi, and it
    // defaults to 3.
    int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    Server server;
    // The process id in the name keeps two benchmark runs on one server from sharing a database.
    // The database is dropped again at the end of main.
    std::string db = "zb_pdv_" + std::to_string(getpid());
    // The admin connection is opened with an empty database name and is switched to the new
    // database by the USE below.
    MYSQL* admin = Raw(server, "");
    Run(admin, "CREATE DATABASE `" + db + "` CHARACTER SET latin1");
    Run(admin, "USE `" + db + "`");
    // 15 columns of the kinds a product table has, 200,000 rows built on the server.
    Run(admin,
        "CREATE TABLE benchproduto (produto_id varchar(36) NOT NULL PRIMARY KEY, codigo varchar(20),"
        " nome varchar(120), unidade varchar(6), ean varchar(14), grupo_id int, marca_id int,"
        " preco decimal(15,4), custo decimal(15,4), estoque decimal(15,4), peso double, contagem bigint,"
        " datacadastro datetime, observacao varchar(200), flagexcluido char(1)) ENGINE=InnoDB DEFAULT CHARSET=latin1");
    // The rows come from the seq_1_to_200000 sequence table, and each column is derived from seq.
    // The key is an upper-case MD5 of seq cut into 8-4-4-4-12 groups. Every tenth row gets an
    // observacao holding CR LF, double quotes and the '|' separator, so both exports meet those
    // characters. The other nine rows get NULL there.
    Run(admin,
        "INSERT INTO benchproduto SELECT UPPER(CONCAT(LEFT(MD5(seq), 8), '-', MID(MD5(seq), 9, 4), '-',"
        " MID(MD5(seq), 13, 4), '-', MID(MD5(seq), 17, 4), '-', RIGHT(MD5(seq), 12))), LPAD(seq, 6, '0'),"
        " CONCAT('A\xE7\xFA" "car refinado n\xFAmero ', seq), IF(seq % 3, 'UN', 'KG'), LPAD(seq * 7919, 13, '7'),"
        " seq % 50, seq % 300, seq / 7, seq / 11, CAST(seq % 97 AS SIGNED) - 10, seq / 3.0, seq * 1000,"
        " DATE_ADD('2020-01-01 08:00:00', INTERVAL seq MINUTE),"
        " IF(seq % 10 = 0, CONCAT('linha\r\ncom \"aspas\" e | barra ', seq), NULL), IF(seq % 2, '1', '0')"
        " FROM seq_1_to_200000");

    // Every output file goes into this folder, and remove_all deletes it at the end.
    const std::string folder = bench::MakeBenchProgramFolder(db, "zelto_pdvbench_");
    // The staged run and the streamed run use the same statement, so they read the same rows.
    const std::string sql = "select * from benchproduto where (1=1) ";

    // Baseline: the server writes the rows itself, then the zip tool packs them.
    double base_dump = 0, base_zip = 0;
    // Best keeps the fastest whole run. base_dump and base_zip are overwritten on every run, so
    // they hold the split of the last run, not of the fastest one.
    double baseline = Best(runs, [&] {
        std::string out = folder + "base.txt";
        // Both files are removed first because SELECT INTO OUTFILE refuses a file that already
        // exists, and zip would add to an old archive.
        std::filesystem::remove(out);
        std::filesystem::remove(folder + "base.zip");
        auto start = Clock::now();
        // The database server writes this file itself, so the folder must lie on a file system
        // that the server can write.
        Run(admin, "SELECT * INTO OUTFILE '" + out + "' FIELDS TERMINATED BY '|' LINES STARTING BY 'D|'"
                   " TERMINATED BY '\r\n' FROM benchproduto");
        auto dumped = Clock::now();
        if (std::system(("zip -q -j " + folder + "base.zip " + out).c_str()) != 0) throw std::runtime_error("zip failed");
        base_dump = Seconds(dumped - start);
        base_zip = Seconds(Clock::now() - dumped);
    });

    // Ours in stages, the whole result at a time: what each stage costs.
    double t_query = 0, t_lines = 0, t_save = 0, t_zip = 0;
    size_t rows = 0;
    auto connection = CreateDatabaseConnection();
    // As in the baseline, t_query through t_zip and rows hold the last run's values.
    double load = Best(runs, [&] {
        std::filesystem::remove(folder + "benchproduto.pdv");
        std::filesystem::remove(folder + "load.zip");
        auto t0 = Clock::now();
        DataSet ds;
        // One connection is reused across every staged and streamed run.
        OpenQuery(ds, sql, connection.get());
        rows = ds.RecordCount();
        auto t1 = Clock::now();
        std::vector<std::string> lines;
        AppendPdvLines(ds, LoadFileRules(), lines);
        auto t2 = Clock::now();
        SavePdvLines(lines, folder + "benchproduto.pdv");
        auto t3 = Clock::now();
        ZipFiles({folder + "benchproduto.pdv"}, folder + "load.zip");
        auto t4 = Clock::now();
        // The comma expression stores all four stage times of this run.
        t_query = Seconds(t1 - t0), t_lines = Seconds(t2 - t1), t_save = Seconds(t3 - t2), t_zip = Seconds(t4 - t3);
    });

    // Ours as the load generators write a file: the rows into it as they
    // arrive, a part at a time (bridge::SaveQueryAsLoadFile), then the zip.
    double s_write = 0, s_zip = 0;
    double streamed = Best(runs, [&] {
        std::filesystem::remove(folder + "benchproduto.pdv");
        std::filesystem::remove(folder + "load.zip");
        auto t0 = Clock::now();
        bridge::SaveQueryAsLoadFile(sql, *connection, folder + "benchproduto.pdv");
        auto t1 = Clock::now();
        ZipFiles({folder + "benchproduto.pdv"}, folder + "load.zip");
        s_write = Seconds(t1 - t0), s_zip = Seconds(Clock::now() - t1);
    });
    // The benchmark's own connection is released before the export step.
    connection.reset();

    // The whole table export package (connection, transaction, query, lines, file, zip, publish).
    double exported = Best(runs, [&] { std::filesystem::remove(ExportTableToPdvZip("benchproduto", "", "")); });

    // Sizes are printed in decimal megabytes (1e6 bytes).
    auto size = [](const std::string& p) { return static_cast<double>(std::filesystem::file_size(p)) / 1e6; };
    std::printf("%zu rows x 15 columns\n", rows);
    std::printf("baseline: SELECT INTO OUTFILE %7.1f ms + zip tool %7.1f ms = %7.1f ms  (%.1f MB -> %.1f MB)\n",
                base_dump * 1000, base_zip * 1000, baseline * 1000, size(folder + "base.txt"), size(folder + "base.zip"));
    // Each ratio is measured against the best baseline time.
    std::printf("load file: query %7.1f + lines %7.1f + save %7.1f + zip %7.1f = %7.1f ms  (%.1f MB -> %.1f MB)"
                "   ratio %.2f (target <= 1.50)\n",
                t_query * 1000, t_lines * 1000, t_save * 1000, t_zip * 1000, load * 1000,
                size(folder + "benchproduto.pdv"), size(folder + "load.zip"), load / baseline);
    std::printf("load file as the generators write it: query, lines and save %7.1f + zip %7.1f = %7.1f ms"
                "   ratio %.2f (target <= 1.50)\n",
                s_write * 1000, s_zip * 1000, streamed * 1000, streamed / baseline);
    std::printf("table export package (ExportTableToPdvZip): %7.1f ms   ratio %.2f (target <= 1.50)\n",
                exported * 1000, exported / baseline);

    // Connections kept in the pool are cleared before the database is dropped.
    ClearConnectionPool();
    Run(admin, "DROP DATABASE `" + db + "`");
    mysql_close(admin);
    std::filesystem::remove_all(folder);
    return 0;
}
