// The one-pass reader against the tree readers: for every envelope, good or
// bad, the same rows in both datasets and the same refusal.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/json/envelope.h"
#include "data/json/json_reader.h"

namespace zelto {
namespace {

// The header dataset is read as a single record under "h"; the lines dataset is read as rows under
// "l". Their text fields have sizes 10 and 40.
void MakeFields(DataSet& header, DataSet& lines) {
    header.AddField("id", FieldKind::kInt32);
    header.AddField("nome", FieldKind::kText, 10);
    header.AddField("quando", FieldKind::kDateTime);
    header.CreateDataSet();
    lines.AddField("a", FieldKind::kInt32);
    lines.AddField("b", FieldKind::kText, 40);
    lines.AddField("c", FieldKind::kFloat);
    lines.AddField("m", FieldKind::kMemo);
    lines.CreateDataSet();
}

// Like a row-text list, but the rows are joined into one string with a line break after each.
std::string Rows(DataSet& ds) {
    std::string rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        for (size_t f = 0; f < ds.FieldCount(); ++f) {
            Field field = ds.FieldAt(f);
            rows += field.IsNull() ? "<null>" : field.AsString();
            rows += "|";
        }
        rows += "\n";
    }
    return rows;
}

// The error keeps its kind as a prefix with the message, so two outcomes match only when the rows,
// the exception type and its text all agree.
struct Outcome {
    std::string header, lines, error;
};

// Runs `read` on datasets that already hold one row each (appended rows must
// stay behind it, and a refusal must leave it).
template <class Read>
Outcome Run(Read&& read) {
    // The row holding "before" must stay first after reading and survive a refusal.
    DataSet header, lines;
    MakeFields(header, lines);
    for (DataSet* ds : {&header, &lines}) {
        ds->Append();
        ds->FieldAt(1).SetString("before");
        ds->Post();
    }
    Outcome outcome;
    try {
        read(header, lines);
    } catch (const nlohmann::json::exception& e) {
        outcome.error = std::string("json ") + e.what();
    } catch (const DataSetError& e) {
        outcome.error = std::string("dataset ") + e.what();
    }
    // The datasets are read after the catch, so rows posted before a failure are compared too.
    outcome.header = Rows(header);
    outcome.lines = Rows(lines);
    return outcome;
}

Outcome ByTree(const std::string& text) {
    return Run([&](DataSet& header, DataSet& lines) {
        // The text is parsed once, then the record and the rows are taken from the same tree,
        // record first.
        const nlohmann::ordered_json tree = ParseJson(text);
        ParsedJsonRecordToDataSet(tree, "h", header, false);
        ParsedJsonToDataSet(tree, "l", lines, false);
    });
}

Outcome InOnePass(const std::string& text) {
    return Run([&](DataSet& header, DataSet& lines) {
        // The third member is true for "h", which the tree reader reads as one record, and false
        // for "l", read as rows.
        const EnvelopeTarget targets[] = {{"h", &header, true}, {"l", &lines, false}};
        ReadEnvelopeDataSets(text, targets);
    });
}

TEST(EnvelopeStreamReader, GivesTheTreeReadersRowsAndRefusals) {
    // Both readers are expected to accept 500 nested arrays and refuse 600, the same way.
    const std::string deep_value = std::string(500, '[') + std::string(500, ']');
    const std::string too_deep = std::string(600, '[') + std::string(600, ']');
    // The groups cover well-formed envelopes, misplaced or wrongly typed members, members given
    // twice, values of every kind, values a field cannot take, and texts that are not JSON.
    const std::vector<std::string> cases = {
        R"({"data":{"h":{"id":7,"nome":"x","quando":"2024-03-05T14:07:09.123"},"l":[{"a":1,"b":"um","c":1.5},{"b":"dois"}]}})",
        R"({"metadata":{},"data":{"l":[{"a":1}],"h":{"id":1}},"success":1})",
        R"({"data":{"l":[{}]}})",
        R"({"data":{"l":[{},{}]}})",
        R"({"data":{"l":[{"x":1}]}})",
        R"({"data":{"l":[1,"a",null,[1,2],{"a":2}]}})",
        R"({"data":{"l":{"a":1},"h":[1]}})",
        R"({"data":{"h":"text","l":"text"}})",
        R"({"data":[],"other":{"data":{"l":[{"a":1}]}}})",
        R"([{"data":{"l":[{"a":1}]}}])",
        R"(5)",
        R"({})",
        // Members given twice: the last counts, at every level.
        R"({"data":{"l":[{"a":1}]},"data":{"l":[{"a":2},{"a":3}]}})",
        R"({"data":{"l":[{"a":1}]},"data":7})",
        R"({"data":{"l":[{"a":1}],"l":[{"a":9}],"h":{"id":1},"h":{"nome":"n"}}})",
        R"({"data":{"l":[{"a":1,"a":2,"b":"x","b":null}]}})",
        R"({"data":{"l":[{"a":"zz","a":3}]}})",
        // Values of every kind, nested values kept as their text.
        R"({"data":{"l":[{"a":true,"b":false,"c":-0.25,"m":{"k":[1,{"z":null}],"k":"again"}}]}})",
        R"({"data":{"l":[{"a":18446744073709551615,"c":9223372036854775807,"b":-9223372036854775808}]}})",
        R"({"data":{"l":[{"b":"tab\vand \u00e7 \ud83d\ude00","m":"\"q\" \\ \/"}]}})",
        R"({"data":{"l":[{"m":)" + deep_value + R"(}]}})",
        // Values a field cannot take: the rows before stay, the rest is not read.
        R"({"data":{"l":[{"a":1},{"a":"not a number"},{"a":3}]}})",
        R"({"data":{"h":{"id":"bad"},"l":[{"a":1}]}})",
        R"({"data":{"l":[{"a":1}],"h":{"quando":"not a date"}}})",
        R"({"data":{"l":[{"a":"bad"}],"h":{"quando":"bad"}}})",
        R"({"data":{"l":[{"a":"bad"}]},"data":{"l":[{"a":4}]}})",
        R"({"data":{"l":[{"a":"bad"}]}, "tail": [1, 2,]})",
        // Texts that are no JSON: nothing changes.
        R"({"data":{"l":[{"a":1},{"a":2}]})",
        R"({"data":{"l":[{"a":1},{"a":2}]}}x)",
        R"({"data":{"l":[{"a":1e400}]}})",
        R"({"data":{"l":[{"a":1}],"h":{"id":01}}})",
        "{\"data\":{\"l\":[{\"b\":\"raw\x01control\"}]}}",
        "{\"data\":{\"l\":[{\"b\":\"bad \xff utf-8\"}]}}",
        R"({"data":{"l":[{"a":1}]}} // comment)",
        R"({"data":{"l":[{"m":)" + too_deep + R"(}]}})",
        "",
        "   ",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 120));
        const Outcome tree = ByTree(text), pass = InOnePass(text);
        // Error texts are compared exactly, so the one-pass reader must give the tree reader's
        // message as well as its type.
        EXPECT_EQ(pass.error, tree.error);
        EXPECT_EQ(pass.header, tree.header);
        EXPECT_EQ(pass.lines, tree.lines);
    }
}

TEST(EnvelopeStreamReader, SingleReadersReadInOnePassAsTheTreeDoes) {
    // One text holds both a list under "n" and a single object under "r".
    const std::string text = R"({"data":{"n":[{"a":1,"b":"x"},{"a":2}],"r":{"a":5}}})";
    DataSet rows, record;
    for (DataSet* ds : {&rows, &record}) {
        ds->AddField("a", FieldKind::kInt32);
        ds->AddField("b", FieldKind::kText, 5);
        ds->CreateDataSet();
    }
    JsonToDataSet(text, "n", rows, false);
    // Only "r" is read as a record; "n" is ignored here.
    JsonRecordToDataSet(text, "r", record, false);
    EXPECT_EQ(Rows(rows), "1|x|\n2|<null>|\n");
    EXPECT_EQ(Rows(record), "5|<null>|\n");
    JsonRecordToDataSet(text, "missing", record, false);  // one empty row, as ever
    EXPECT_EQ(Rows(record), "5|<null>|\n<null>|<null>|\n");
}

}  // namespace
}  // namespace zelto
