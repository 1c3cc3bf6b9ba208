// The employee app's occurrence post of a store's full count, through real
// HTTP on a throw-away copy of the demo database:
//   occurrence_post_bench [lines] [runs]     (defaults: 152,671 lines, 3 runs)
// Each run posts the envelope twice: once with its lines under another name
// (the route parses the whole body and stores nothing: the parse-only rate)
// and once as the app posts it (stored: header and every line in one
// transaction, checked by counting the stored lines). Prints min / median /
// max of the wall time and of the process's CPU time (the client's sending
// is in it too), with the body's size and MB/s, and beside them the raw
// floor: the same lines inserted over one raw client session in the form the
// service uses (one prepared insert executed with arrays of values, the lines
// in the order of their ids, in one transaction). Server from
// ZELTO_DB_HOST/PORT/USER/PASSWORD.
#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/innodb_purge.h"
#include "bench/support/occurrence_envelope.h"
#include "bench/support/occurrence_raw_insert.h"
#include "bench/support/raw_mysql.h"
#include "data/saver/sequence.h"
#include "services/jobs/server.h"
#include "tests/services/support/app_test_env.h"
#include "util/allocator_settings.h"
#include "web/app_context.h"

using namespace zelto;

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

struct Timing {
    double wall = 0, cpu = 0;
    std::string answer;
};

Timing Post(uint16_t port, const std::string& body) {
    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/zelto/jobs/ocorrenciaproduto/incluir";
    Timing t;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t.answer);
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const CURLcode code = curl_easy_perform(curl);
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.cpu = CpuSeconds() - cpu;
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) t.answer = curl_easy_strerror(code);
    return t;
}

std::string Spread(std::vector<double> v, double scale = 1) {
    std::sort(v.begin(), v.end());
    char text[96];
    std::snprintf(text, sizeof text, "%8.2f %8.2f %8.2f", v.front() * scale, v[v.size() / 2] * scale,
                  v.back() * scale);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t lines = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : bench::kFullCountLines;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    // PURGE_WAIT=0 times each stored post while the server still purges the
    // lines the run before it deleted (bench/support/innodb_purge.h).
    const char* purge_setting = std::getenv("PURGE_WAIT");
    const bool wait_for_purge = !purge_setting || std::string(purge_setting) != "0";
    ApplyAllocatorSettings();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    test::AppTestEnv env("benchoccur");
    env.StartServer([](web::TWebAppContext& context) { context.Add<TFuncionarioRestServer>("/jobs/*"); });

    const std::string stored = "token=TOK-BRU&data=" + bench::FormEncoded(bench::OccurrenceEnvelope(lines));
    const std::string parse_only =
        "token=TOK-BRU&data=" + bench::FormEncoded(bench::OccurrenceEnvelope(lines, "linhasignoradas"));
    const double mb = stored.size() / 1048576.0;
    std::printf("%zu lines, %.1f MB posted (form-encoded), %d runs, %s\n", lines, mb, runs,
                wait_for_purge ? "each stored post after the server purged the run before"
                               : "stored posts while the server purges the run before (PURGE_WAIT=0)");

    MYSQL* raw = bench::Raw(bench::Server(), env.Db().Name());
    bench::RawRun(raw, "SET NAMES latin1, sql_mode = 'NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION',"
                       " session_track_state_change = 1, tx_isolation = 'READ-COMMITTED'");
    bench::RawInsertForm service_form;
    service_form.bound_arrays = service_form.key_order = true;

    std::vector<double> parse_wall, parse_cpu, store_wall, store_cpu, raw_wall;
    for (int run = 0; run < runs; ++run) {
        Timing p = Post(env.Port(), parse_only);
        if (p.answer.find("\"success\":0") == std::string::npos) {
            std::fprintf(stderr, "parse-only post answered: %.200s\n", p.answer.c_str());
            return 1;
        }
        parse_wall.push_back(p.wall);
        parse_cpu.push_back(p.cpu);

        env.Db().Execute("delete from ocorrenciaprodutoitem; delete from ocorrenciaproduto");
        if (wait_for_purge) bench::WaitForPurge([&](const char* sql) { return env.Db().Scalar(sql); });
        Timing s = Post(env.Port(), stored);
        const std::string count = env.Db().Scalar("select count(*) from ocorrenciaprodutoitem");
        if (s.answer != "{\"success\":1}" || count != std::to_string(lines)) {
            std::fprintf(stderr, "post answered %.200s, %s lines stored\n", s.answer.c_str(), count.c_str());
            return 1;
        }
        store_wall.push_back(s.wall);
        store_cpu.push_back(s.cpu);

        env.Db().Execute("delete from ocorrenciaprodutoitem");
        if (wait_for_purge) bench::WaitForPurge([&](const char* sql) { return env.Db().Scalar(sql); });
        const std::vector<bench::RawLine> rows = bench::RawOccurrenceLines(lines);
        raw_wall.push_back(bench::RawInsertLines(raw, rows, NewGuidKey(), service_form).wall);
    }
    mysql_close(raw);
    std::vector<double> parse_rate;
    for (double w : parse_wall) parse_rate.push_back(mb / w);
    std::printf("%-28s %8s %8s %8s\n", "", "min", "median", "max");
    std::printf("%-28s %s\n", "parse only: wall s", Spread(parse_wall).c_str());
    std::printf("%-28s %s\n", "parse only: CPU s", Spread(parse_cpu).c_str());
    std::printf("%-28s %s\n", "parse only: MB/s (wall)", Spread(parse_rate).c_str());
    std::printf("%-28s %s\n", "stored: wall s", Spread(store_wall).c_str());
    std::printf("%-28s %s\n", "stored: CPU s", Spread(store_cpu).c_str());
    std::printf("%-28s %s\n", "raw floor: wall s", Spread(raw_wall).c_str());
    curl_global_cleanup();
    return 0;
}
