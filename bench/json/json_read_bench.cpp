// Reading speed of posted JSON: the employee app's occurrence envelope of a
// store's full count (bench/support/occurrence_envelope.h, 152,671 lines, 15 MB
// of JSON) read by
//   - ParseJson, the service's edge reader (nlohmann-json, ordered objects),
//     the tree built and freed;
//   - the tree route: that one parse, then the header and the lines appended
//     to datasets of the tables' columns (the reading the route had before);
//   - the occurrence route's reading: one pass of nlohmann's SAX parser
//     (ReadEnvelopeDataSets) into the same datasets, and that parser alone
//     with events that do nothing (its lexer's own pace);
//   - RapidJSON's Document (DOM, in place of nothing: a copy of the text);
//   - simdjson's DOM parser, where Debian's libsimdjson-dev is installed;
//   - Python's json.loads (python3 on the PATH), as a familiar yardstick.
// Prints the best of five runs in MB/s of JSON read, and ours beside theirs.
// Run by hand: build/bench/json/json_read_bench [lines]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <rapidjson/document.h>
#ifdef ZELTO_BENCH_SIMDJSON
#include <simdjson.h>
#endif

#include "bench/support/occurrence_envelope.h"
#include "data/json/envelope.h"
#include "data/json/json_reader.h"

using namespace zelto;

namespace {

double BestSeconds(const std::function<size_t()>& run, int rounds) {
    double best = 1e9;
    size_t check = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        check += run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (check == 0) std::fprintf(stderr, "(a reader found nothing)\n");
    return best;
}

// The columns of the two tables the route reads into, as the query layer
// types them.
void OccurrenceFields(DataSet& header, DataSet& lines) {
    for (const char* name : {"myflagoperacao", "ocorrenciaproduto_id", "codigo", "nome", "flagfinalidade",
                             "empresa_id", "pessoa_id", "usuario_id", "obs"})
        header.AddField(name, FieldKind::kText, 60);
    header.AddField("datacadastro", FieldKind::kDateTime);
    header.CreateDataSet();
    for (const char* name : {"myflagoperacao", "ocorrenciaprodutoitem_id", "ocorrenciaproduto_id", "produto_id",
                             "codigo", "nome", "flagcoletor", "complemento", "obsitem"})
        lines.AddField(name, FieldKind::kText, 120);
    lines.AddField("numero_item", FieldKind::kInt32);
    for (const char* name : {"quantidadeestoque", "quantidade", "quantidadeinformada"})
        lines.AddField(FieldDef{name, FieldKind::kDecimal, 0, 15, 4});
    lines.CreateDataSet();
}

// Python's best of five json.loads of the file, in seconds; negative without python3.
double PythonSeconds(const std::string& path) {
    const std::string command =
        "python3 -c 'import json,sys,time\n"
        "t=open(sys.argv[1],encoding=\"utf-8\").read()\n"
        "b=9e9\n"
        "for _ in range(5):\n"
        "  s=time.perf_counter(); json.loads(t); b=min(b,time.perf_counter()-s)\n"
        "print(b)' " + path + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    double seconds = -1;
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    pclose(pipe);
    return seconds;
}

void Row(const char* name, double seconds, double mb, double ours) {
    std::printf("%-34s %8.1f ms %8.1f MB/s", name, seconds * 1e3, mb / seconds);
    if (ours > 0 && seconds != ours) std::printf("   ours/this %.2f", seconds / ours);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : bench::kFullCountLines;
    const int rounds = 5;
    const std::string text = bench::OccurrenceEnvelope(count);
    const double mb = text.size() / 1048576.0;
    std::printf("occurrence envelope: %zu lines, %.1f MB of JSON, best of %d\n", count, mb, rounds);

    const double parse = BestSeconds([&] { return ParseJson(text).size(); }, rounds);
    const double route = BestSeconds(
        [&] {
            DataSet header, lines;
            OccurrenceFields(header, lines);
            const nlohmann::ordered_json posted = ParseJson(text);
            ParsedJsonRecordToDataSet(posted, "ocorrenciaproduto", header, false);
            ParsedJsonToDataSet(posted, "ocorrenciaprodutoitem", lines, false);
            return lines.RecordCount();
        },
        rounds);
    const double stream = BestSeconds(
        [&] {
            DataSet header, lines;
            OccurrenceFields(header, lines);
            const EnvelopeTarget targets[] = {{"ocorrenciaproduto", &header, true},
                                              {"ocorrenciaprodutoitem", &lines, false}};
            ReadEnvelopeDataSets(text, targets);
            return lines.RecordCount();
        },
        rounds);
    const double sax_alone = BestSeconds(
        [&] {
            nlohmann::json_sax<nlohmann::ordered_json>* none = nullptr;
            struct Nothing : nlohmann::json_sax<nlohmann::ordered_json> {
                bool null() override { return true; }
                bool boolean(bool) override { return true; }
                bool number_integer(number_integer_t) override { return true; }
                bool number_unsigned(number_unsigned_t) override { return true; }
                bool number_float(number_float_t, const string_t&) override { return true; }
                bool string(string_t&) override { return true; }
                bool binary(binary_t&) override { return true; }
                bool start_object(std::size_t) override { return true; }
                bool key(string_t&) override { return true; }
                bool end_object() override { return true; }
                bool start_array(std::size_t) override { return true; }
                bool end_array() override { return true; }
                bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
                    return false;
                }
            } nothing;
            none = &nothing;
            return nlohmann::ordered_json::sax_parse(text.data(), text.data() + text.size(), none) ? size_t{1}
                                                                                                    : size_t{0};
        },
        rounds);
    const double rapid = BestSeconds(
        [&] {
            rapidjson::Document document;
            document.Parse(text.data(), text.size());
            return document.HasParseError() ? size_t{0} : document.MemberCount();
        },
        rounds);
    Row("ParseJson (nlohmann, ordered)", parse, mb, 0);
    Row("tree: ParseJson + datasets", route, mb, 0);
    Row("route: one SAX pass into datasets", stream, mb, 0);
    Row("nlohmann SAX, events doing nothing", sax_alone, mb, 0);
    Row("RapidJSON Document", rapid, mb, parse);
#ifdef ZELTO_BENCH_SIMDJSON
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(text);
    const double simd = BestSeconds(
        [&] {
            simdjson::dom::element root;
            return parser.parse(padded).get(root) == simdjson::SUCCESS ? size_t{1} : size_t{0};
        },
        rounds);
    Row("simdjson DOM", simd, mb, parse);
#else
    std::printf("%-34s (libsimdjson-dev not installed)\n", "simdjson DOM");
#endif
    char path[] = "/tmp/zelto_json_read_XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) {
        close(fd);
        std::ofstream(path, std::ios::binary) << text;
        const double python = PythonSeconds(path);
        unlink(path);
        if (python > 0) Row("Python json.loads", python, mb, parse);
        else std::printf("%-34s (python3 not found)\n", "Python json.loads");
    }
    return 0;
}
