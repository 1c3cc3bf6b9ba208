// Where the database server's time goes on the occurrence post of a full
// count: the route's lines (bench/support/occurrence_raw_insert.h) inserted
// over one raw client session with the service's session settings, in each
// form the batch writer could use, on a throw-away copy of the demo database:
//   occurrence_insert_raw_bench [lines] [runs] [case filter]
// (defaults: 152,671 lines, 3 runs, every case). Before each run the lines
// of the run before are deleted and, unless the case says otherwise, purged
// by the server (bench/support/innodb_purge.h). Prints min / median / max of
// the wall time and of the time spent inside the client's calls. Server from
// ZELTO_DB_HOST/PORT/USER/PASSWORD.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/innodb_purge.h"
#include "bench/support/occurrence_envelope.h"
#include "bench/support/occurrence_raw_insert.h"
#include "bench/support/raw_mysql.h"
#include "data/saver/sequence.h"
#include "tests/support/test_database.h"

using namespace zelto;

namespace {

struct Case {
    const char* name;
    bench::RawInsertForm form;
    bool purge_first = true;      // wait for the purge of the run before
    bool without_index = false;   // the lines' index on their occurrence dropped
};

std::string Scalar(MYSQL* m, const std::string& sql) {
    bench::RawRun(m, sql);
    MYSQL_RES* r = mysql_store_result(m);
    MYSQL_ROW row = r ? mysql_fetch_row(r) : nullptr;
    std::string value = row && row[0] ? row[0] : "";
    if (r) mysql_free_result(r);
    return value;
}

std::string Spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    char text[64];
    std::snprintf(text, sizeof text, "%6.2f %6.2f %6.2f", v.front(), v[v.size() / 2], v.back());
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t lines = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : bench::kFullCountLines;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::string filter = argc > 3 ? argv[3] : "";
    test::TestDatabase db("rawoccur");
    MYSQL* m = bench::Raw(bench::Server(), db.Name());
    // The session the service's pool gives every lease.
    bench::RawRun(m, "SET NAMES latin1, sql_mode = 'NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION',"
                     " session_track_state_change = 1, tx_isolation = 'READ-COMMITTED'");
    const size_t packet = std::stoul(Scalar(m, "select @@max_allowed_packet"));
    std::printf("%zu lines, server max_allowed_packet %zu bytes, %d runs\n", lines, packet, runs);

    const size_t mib = size_t{1} << 20;
    bench::RawInsertForm text, text4, text16, unquoted, autocommit, keyed, bound, bound_keyed, bound_keyed16;
    text4.batch_bytes = 4 * mib;
    text16.batch_bytes = 16 * mib;
    unquoted.quoted_numbers = false;
    autocommit.transaction = false;
    keyed.key_order = true;
    bound.bound_arrays = true;
    bound_keyed.bound_arrays = bound_keyed.key_order = true;
    bound_keyed16 = bound_keyed;
    bound_keyed16.batch_bytes = 16 * mib;
    const Case cases[] = {
        {"SQL text 1 MiB, order posted (before)", text},
        {"SQL text 4 MiB", text4},
        {"SQL text 16 MiB", text16},
        {"SQL text, numbers unquoted", unquoted},
        {"SQL text, autocommit", autocommit},
        {"SQL text, no index on the occurrence", text, true, true},
        {"SQL text, in key order", keyed},
        {"arrays, order posted", bound},
        {"arrays, in key order (now)", bound_keyed},
        {"arrays, in key order, 16 MiB", bound_keyed16},
        {"before, while purging the run before", text, false},
        {"now, while purging the run before", bound_keyed, false},
    };
    std::printf("%-40s %20s   %20s\n", "", "wall s", "inside the client s");
    std::printf("%-40s %20s   %20s\n", "", "min median    max", "min median    max");
    for (const Case& c : cases) {
        if (!filter.empty() && std::string(c.name).find(filter) == std::string::npos) continue;
        if (c.form.batch_bytes + 1024 > packet) {
            std::printf("%-40s over the server's max_allowed_packet\n", c.name);
            continue;
        }
        if (c.without_index)
            bench::RawRun(m, "alter table ocorrenciaprodutoitem drop index ix_ocorrenciaprodutoitem_ocorrencia");
        std::vector<double> wall, inside;
        for (int run = 0; run < runs; ++run) {
            bench::RawRun(m, "delete from ocorrenciaprodutoitem");
            if (c.purge_first) bench::WaitForPurge([&](const char* sql) { return Scalar(m, sql); });
            const std::vector<bench::RawLine> rows = bench::RawOccurrenceLines(lines);
            const bench::RawInsertTiming t = bench::RawInsertLines(m, rows, NewGuidKey(), c.form);
            if (Scalar(m, "select count(*) from ocorrenciaprodutoitem") != std::to_string(lines)) {
                std::fprintf(stderr, "%s: not every line was stored\n", c.name);
                return 1;
            }
            wall.push_back(t.wall);
            inside.push_back(t.in_client);
        }
        if (c.without_index)
            bench::RawRun(m, "alter table ocorrenciaprodutoitem add index ix_ocorrenciaprodutoitem_ocorrencia"
                             " (ocorrenciaproduto_id)");
        std::printf("%-40s %s   %s\n", c.name, Spread(wall).c_str(), Spread(inside).c_str());
        std::fflush(stdout);
    }
    mysql_close(m);
    return 0;
}
