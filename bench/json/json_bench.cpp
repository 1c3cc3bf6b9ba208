// Envelope writing speed: DataSetToJsonText of a 100,000-row, 10-column
// dataset against nlohmann-json (build the rows, then dump) and RapidJSON's
// streaming Writer, each walking the same in-memory dataset and writing the
// same members in the same order with non-ASCII characters escaped.
// Prints MB/s of output and the ratios. Run by hand: build/bench/json/json_bench [rows]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "data/dataset/dataset.h"
#include "data/json/envelope.h"
#include "data/json/json_writer.h"

using namespace zelto;

namespace {

// Fields must all be added before CreateDataSet, and rows go in only between LoadReserve and
// LoadFinish; LoadReserve is given the row count and a byte figure of 80 per row.
void FillDataSet(DataSet& ds, size_t rows) {
    ds.AddField("produto_id", FieldKind::kText, 36);
    ds.AddField("codigo", FieldKind::kText, 6);
    ds.AddField("descricao", FieldKind::kText, 60);
    ds.AddField("quantidade", FieldKind::kInt32);
    ds.AddField("preco", FieldKind::kMoney);
    ds.AddField("custo", FieldKind::kFloat);
    ds.AddField(FieldDef{"estoque", FieldKind::kDecimal, 0, 15, 3});
    ds.AddField("datacadastro", FieldKind::kDateTime);
    ds.AddField("flagativo", FieldKind::kBoolean);
    ds.AddField("observacao", FieldKind::kMemo);
    ds.CreateDataSet();
    // The name split in two literals (else "CA" would join the hex escape) is one element: in parentheses.
    static const char* kNames[] = {"ARROZ TIPO 1 5KG", "FEIJ\xc3\x83O CARIOCA 1KG",
                                   ("A\xc3\x87\xc3\x9a" "CAR CRISTAL 2KG"), "CAF\xc3\x89 TORRADO 500G",
                                   "LEITE INTEGRAL 1L \"CX\""};
    char buf[64];
    ds.LoadReserve(rows, rows * 80);
    for (size_t i = 0; i < rows; ++i) {
        uint32_t r = ds.LoadAppendRow();
        // The 64-bit product is taken modulo 0xFFFFFFFF, so the first group always fits eight hex
        // digits and the whole id is 36 characters, the field's width; row 0 gives
        // "00000000-1B2C-4D3E-8F40-000000000000".
        std::snprintf(buf, sizeof buf, "%08zX-1B2C-4D3E-8F40-%012zX", i * 2654435761u % 0xFFFFFFFF, i);
        ds.LoadSetText(r, 0, buf);
        // Six-digit codes that repeat after a million rows: row 1234 gives "001234".
        std::snprintf(buf, sizeof buf, "%06zu", i % 1000000);
        ds.LoadSetText(r, 1, buf);
        // The five names cycle; three carry UTF-8 letters or embedded quotes, so every writer has
        // to escape them.
        ds.LoadSetText(r, 2, kNames[i % 5]);
        ds.LoadSetInt(r, 3, static_cast<int64_t>(i % 977));
        // Row 1 gives raw 37 * 10 + 9900 = 10270.
        ds.LoadSetMoney(r, 4, Money::FromRaw(static_cast<int64_t>(i * 37 % 5000000) * 10 + 9900));
        ds.LoadSetFloat(r, 5, static_cast<double>(i % 10000) / 7.0);
        ds.LoadSetMoney(r, 6, Money::FromRaw(static_cast<int64_t>(i % 100000) * 10));
        // Whole days vary with i % 1000 and the time of day with i % 86400; row 43200 gives 45000
        // + 200 + 0.5 = 45200.5.
        ds.LoadSetDateTime(r, 7, DateTime(45000.0 + static_cast<double>(i % 1000) + static_cast<double>(i % 86400) / 86400.0));
        // Rows 0, 3, 6 and so on are false.
        ds.LoadSetInt(r, 8, i % 3 != 0);
        // Every fourth row, starting at row 0, has a null observacao; the rest carry non-ASCII
        // text.
        if (i % 4 == 0) ds.LoadSetNull(r, 9);
        else ds.LoadSetText(r, 9, "Observa\xc3\xa7\xc3\xa3o do item");
    }
    ds.LoadFinish();
}

// What every baseline writes per row, in field order (nulls as null).
template <class Sink>
void WalkRows(DataSet& ds, Sink& sink) {
    // The dataset's own cursor is moved, so each walk restarts it with First, and the dataset is
    // taken non-const.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        RowView row = ds.CurrentRow();
        sink.BeginRow();
        sink.Text("produto_id", row.TextView(0));
        sink.Text("codigo", row.TextView(1));
        sink.Text("descricao", row.TextView(2));
        sink.Int("quantidade", row.AsInt(3));
        sink.Number("preco", row.AsMoney(4).ToDouble());
        // The float is passed through Money before writing, so every baseline writes the same
        // rounded value.
        sink.Number("custo", Money::FromDouble(row.AsFloat(5)).ToDouble());
        sink.Number("estoque", row.AsFloat(6));
        sink.Text("datacadastro", FormatJsonDateTime(row.AsDateTime(7)));
        // Booleans are written as the strings "True" and "False", not as JSON booleans.
        sink.Text("flagativo", row.AsBoolean(8) ? "True" : "False");
        sink.Text("observacao", row.TextView(9));
        sink.EndRow();
    }
}

std::string WithNlohmann(DataSet& ds) {
    struct Sink {
        // Ordered objects keep members in insertion order, so the keys come out in field order, as
        // RapidJSON writes them.
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        nlohmann::ordered_json row;
        void BeginRow() { row = nlohmann::ordered_json::object(); }
        void Text(const char* k, std::string_view v) { row[k] = std::string(v); }
        void Int(const char* k, int64_t v) { row[k] = v; }
        void Number(const char* k, double v) { row[k] = v; }
        // The row is moved into the array; BeginRow assigns a fresh object before it is used
        // again.
        void EndRow() { rows.push_back(std::move(row)); }
    } sink;
    WalkRows(ds, sink);
    nlohmann::ordered_json envelope;
    envelope["success"] = 1;
    envelope["data"]["produto"] = std::move(sink.rows);
    return envelope.dump(-1, ' ', true);
}

std::string WithRapidJson(DataSet& ds) {
    using Writer = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>>;
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    struct Sink {
        Writer& w;
        void BeginRow() { w.StartObject(); }
        void Key(const char* k) { w.Key(k); }
        void Text(const char* k, std::string_view v) {
            w.Key(k);
            w.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
        }
        void Int(const char* k, int64_t v) {
            w.Key(k);
            w.Int64(v);
        }
        void Number(const char* k, double v) {
            w.Key(k);
            w.Double(v);
        }
        void EndRow() { w.EndObject(); }
    } sink{writer};
    // Writes {"success":1,"data":{"produto":[...]}} around the rows, closing the array and both
    // objects in reverse order.
    writer.StartObject();
    writer.Key("success");
    writer.Int(1);
    writer.Key("data");
    writer.StartObject();
    writer.Key("produto");
    writer.StartArray();
    WalkRows(ds, sink);
    writer.EndArray();
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

struct Result {
    double seconds;
    size_t bytes;
    // Decimal megabytes (1e6 bytes) per second of the fastest round.
    double MBps() const { return static_cast<double>(bytes) / 1e6 / seconds; }
};

// Keeps the fastest round and the size of that round's output; the 1e9 start is beaten by any real
// round, and zero rounds leave bytes at 0.
Result Measure(const std::function<std::string()>& run, int rounds) {
    Result best{1e9, 0};
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        std::string text = run();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (s < best.seconds) best = {s, text.size()};
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    size_t rows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    const int rounds = 5;
    DataSet ds;
    FillDataSet(ds, rows);
    std::printf("%zu rows x %zu fields, best of %d\n", rows, ds.FieldCount(), rounds);

    Result ours = Measure([&] { return DataSetToJsonText(ds, "produto", true, "", true, false); }, rounds);
    Result nl = Measure([&] { return WithNlohmann(ds); }, rounds);
    Result rj = Measure([&] { return WithRapidJson(ds); }, rounds);
    std::printf("%-22s %8.1f ms %10zu bytes %8.1f MB/s\n", "DataSetToJsonText", ours.seconds * 1e3, ours.bytes, ours.MBps());
    std::printf("%-22s %8.1f ms %10zu bytes %8.1f MB/s\n", "nlohmann build+dump", nl.seconds * 1e3, nl.bytes, nl.MBps());
    std::printf("%-22s %8.1f ms %10zu bytes %8.1f MB/s\n", "RapidJSON Writer", rj.seconds * 1e3, rj.bytes, rj.MBps());
    // Any second argument also prints the first 400 characters of each output, for comparing the
    // three by eye.
    if (argc > 2) {
        std::string a = DataSetToJsonText(ds, "produto", true, "", true, false), b = WithRapidJson(ds), c = WithNlohmann(ds);
        std::printf("%.400s\n%.400s\n%.400s\n", a.c_str(), b.c_str(), c.c_str());
    }
    // The ratios compare MB/s, and each rate is measured on that writer's own output size.
    std::printf("ratio vs nlohmann:  %.2fx (target >= 2)\n", ours.MBps() / nl.MBps());
    std::printf("ratio vs RapidJSON: %.2fx (target >= 0.8)\n", ours.MBps() / rj.MBps());
    return 0;
}
