/*
 * Checks reading envelopes back into datasets: a round trip through DataSetToJsonText, rows
 * appended by field name, fields built from the metadata, single records, and refusals. RowTexts
 * flattens each row into one string of field texts joined by "|", with "<null>" for nulls, so
 * whole datasets compare as vectors of strings. With a last reader argument of true the fields are
 * rebuilt from the envelope's metadata; with false the dataset's own fields are kept and filled by
 * name.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/json/envelope.h"
#include "data/json/json_reader.h"

namespace zelto {
namespace {

// The loop runs the cursor from First to Eof, so the dataset is left at its end.
std::vector<std::string> RowTexts(DataSet& ds) {
    std::vector<std::string> rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::string row;
        for (size_t f = 0; f < ds.FieldCount(); ++f) {
            Field field = ds.FieldAt(f);
            row += field.IsNull() ? "<null>" : field.AsString();
            row += "|";
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(EnvelopeReader, ReadsBackWhatTheWriterWrote) {
    DataSet source;
    source.AddField("id", FieldKind::kInt32);
    source.AddField("nome", FieldKind::kText, 30);
    source.AddField("preco", FieldKind::kMoney);
    source.AddField("quando", FieldKind::kDateTime);
    source.AddField("obs", FieldKind::kMemo);
    source.CreateDataSet();
    // The first row's name holds accents, quotes, a vertical tab, a backslash and a four-byte
    // character; the second has a negative id, an empty name and the smallest nonzero money.
    struct Row { int id; const char* nome; const char* preco; DateTime quando; const char* obs; } rows[] = {
        {1, "a\xc3\xa7\xc3\xa3o \"x\"\v\\ \xf0\x9f\x98\x80", "10.5", *DateTime::FromParts(2024, 3, 5, 14, 7, 9, 123), "m"},
        {-2, "", "-0.0001", *DateTime::FromParts(1999, 1, 1), ""},
    };
    for (const auto& r : rows) {
        source.Append();
        source["id"].SetInt(r.id);
        source["nome"].SetString(r.nome);
        source["preco"].SetMoney(*Money::Parse(r.preco));
        source["quando"].SetDateTime(r.quando);
        source["obs"].SetString(r.obs);
        source.Post();
    }
    // No value is set, so every field of this third row is null.
    source.Append();  // a row of nulls
    source.Post();

    // The metadata is written so the reader can rebuild each field's kind and size.
    std::string text = DataSetToJsonText(source, "t", true, "", true, true);
    DataSet copy;
    JsonToDataSet(text, "t", copy, true);
    ASSERT_EQ(copy.FieldCount(), 5u);
    struct Expected { const char* name; FieldKind kind; int size; } fields[] = {
        {"id", FieldKind::kInt32, 0}, {"nome", FieldKind::kText, 30}, {"preco", FieldKind::kMoney, 0},
        {"quando", FieldKind::kDateTime, 0}, {"obs", FieldKind::kMemo, 0},
    };
    // Kinds and sizes come back as they were set; only the text field has a nonzero size (30).
    for (size_t f = 0; f < 5; ++f) {
        EXPECT_EQ(copy.FieldDefAt(f).name, fields[f].name);
        EXPECT_EQ(copy.FieldDefAt(f).kind, fields[f].kind) << fields[f].name;
        EXPECT_EQ(copy.FieldDefAt(f).size, fields[f].size) << fields[f].name;
    }
    // The memo of the null row comes back as "" (memos are never written as null).
    auto expected = RowTexts(source);
    // Index 2 is the null row; its memo reads "", so the row text ends in two bars.
    expected[2] = "<null>|<null>|<null>|<null>||";
    EXPECT_EQ(RowTexts(copy), expected);
    // And it writes the same rows again.
    EXPECT_EQ(DataSetToJsonText(copy, "t", true, "", true, false), DataSetToJsonText(source, "t", true, "", true, false));
}

TEST(EnvelopeReader, AppendsRowsByFieldName) {
    // A list holding one empty object adds no row, while an empty object beside others adds a row
    // of nulls. Names match case by case, so "A" fills nothing, and unknown members are skipped.
    // Numbers, numeric texts and booleans are converted to the field's kind.
    struct Case { const char* data; std::vector<std::string> rows; } cases[] = {
        {R"([{}])", {}},
        {R"([])", {}},
        {R"([{"a":1},{"b":"x"}])", {"1|<null>|", "<null>|x|"}},
        {R"([{"a":null,"b":2,"c":"ignored"},{},{"A":5}])", {"<null>|2|", "<null>|<null>|", "<null>|<null>|"}},
        {R"([{"a":3.0,"b":true},{"a":"7","b":false}])", {"3|True|", "7|False|"}},
    };
    for (const auto& c : cases) {
        DataSet ds;
        ds.AddField("a", FieldKind::kInt32);
        ds.AddField("b", FieldKind::kText, 10);
        ds.CreateDataSet();
        // Each case's list is wrapped as data.n, the name the reader is asked for.
        JsonToDataSet(std::string(R"({"data":{"n":)") + c.data + "}}", "n", ds, false);
        EXPECT_EQ(RowTexts(ds), c.rows) << c.data;
    }
    // Without data.<name>, or with another name, nothing is added.
    DataSet ds;
    ds.AddField("a", FieldKind::kInt32);
    ds.CreateDataSet();
    // Neither a list under another name nor an envelope without data adds a row.
    JsonToDataSet(R"({"data":{"other":[{"a":1}]}})", "n", ds, false);
    JsonToDataSet(R"({"success":0})", "n", ds, false);
    EXPECT_EQ(ds.RecordCount(), 0u);
}

// A whole-number field takes whole numbers only: rounded, a posted 2.6 would
// be another number (an id of another record). Both readers refuse it.
TEST(EnvelopeReader, AFractionIntoAWholeNumberFieldIsRefused) {
    // A fraction, a fraction given as text, a negative fraction, a huge exponent and a number past
    // the signed 64-bit range.
    for (const char* value : {"2.6", "\"2.6\"", "-0.5", "1e300", "18446744073709551615"}) {
        const std::string text = std::string(R"({"data":{"n":[{"a":1},{"a":)") + value + "}]}}";
        for (bool tree : {false, true}) {
            SCOPED_TRACE(std::string(value) + (tree ? " tree" : " one pass"));
            DataSet ds;
            ds.AddField("a", FieldKind::kInt32);
            ds.CreateDataSet();
            // The tree path parses first and reads the parsed value; the other path reads the text
            // in one pass. Both must throw the same error type.
            if (tree) EXPECT_THROW(ParsedJsonToDataSet(ParseJson(text), "n", ds, false), DataSetError);
            else EXPECT_THROW(JsonToDataSet(text, "n", ds, false), DataSetError);
            EXPECT_EQ(RowTexts(ds), std::vector<std::string>{"1|"});  // the failing row is dropped
        }
    }
}

TEST(EnvelopeReader, CreatesFieldsFromTheMetadata) {
    DataSet ds;
    ds.AddField("old", FieldKind::kInt32);
    ds.CreateDataSet();
    // Type "float" becomes kMoney and "variant" becomes kText with size 0. The quantity "1,5" is
    // read with a comma as 1.5, and the date keeps its milliseconds.
    JsonToDataSet(R"({"metadata":{"n":[{"name":"c","type":"string","size":6},{"name":"q","type":"float","size":11},)"
                  R"({"name":"d","type":"datetime"},{"name":"v","type":"variant","size":3},{"name":"i","type":"int",)"
                  R"("size":11}]},"data":{"n":[{"c":"001","q":"1,5","d":"2024-03-05T14:07:09.123","v":1.25,"i":4}]}})",
                  "n", ds, true);
    ASSERT_EQ(ds.FieldCount(), 5u);
    EXPECT_EQ(ds.FieldDefAt(0).size, 6);
    EXPECT_EQ(ds.FieldDefAt(1).kind, FieldKind::kMoney);
    EXPECT_EQ(ds.FieldDefAt(3).kind, FieldKind::kText);
    EXPECT_EQ(ds.FieldDefAt(3).size, 0);
    EXPECT_EQ(RowTexts(ds), std::vector<std::string>{"001|1.5|2024-03-05 14:07:09.123|1.25|4|"});
    // No metadata: the dataset is rebuilt with no fields, and rows have nothing to hold.
    JsonToDataSet(R"({"data":{"n":[{"c":"x"}]}})", "n", ds, true);
    EXPECT_EQ(ds.FieldCount(), 0u);
}

TEST(EnvelopeReader, ReadsOneRecord) {
    DataSet ds;
    ds.AddField("a", FieldKind::kInt32);
    ds.AddField("b", FieldKind::kText, 10);
    ds.CreateDataSet();
    // Members are matched by name in any order and "z" is skipped. A missing data.n still appends
    // one row, all of it null.
    JsonRecordToDataSet(R"({"data":{"n":{"b":"x","a":3,"z":1}}})", "n", ds, false);
    JsonRecordToDataSet(R"({"data":{}})", "n", ds, false);
    EXPECT_EQ(RowTexts(ds), (std::vector<std::string>{"3|x|", "<null>|<null>|"}));
    DataSet created;
    // With true, the empty dataset gets its field from the metadata before the record is read.
    JsonRecordToDataSet(R"({"metadata":{"n":[{"name":"k","type":"string","size":5}]},"data":{"n":{"k":"v"}}})", "n",
                        created, true);
    EXPECT_EQ(RowTexts(created), std::vector<std::string>{"v|"});
}

TEST(EnvelopeReader, FailuresKeepTheRowsPostedBefore) {
    DataSet ds;
    ds.AddField("a", FieldKind::kInt32);
    ds.CreateDataSet();
    // "abc" cannot fill a whole-number field, so the read throws after the first row is posted and
    // the third row is never read.
    EXPECT_THROW(JsonToDataSet(R"({"data":{"n":[{"a":1},{"a":"abc"},{"a":3}]}})", "n", ds, false), DataSetError);
    EXPECT_EQ(RowTexts(ds), std::vector<std::string>{"1|"});
    // Truncated or non-JSON text throws nlohmann's parse_error before any row is added, so the
    // count stays at one.
    EXPECT_THROW(JsonToDataSet(R"({"data":{"n":[{"a":1}])", "n", ds, false), nlohmann::json::parse_error);
    EXPECT_THROW(JsonRecordToDataSet("not json", "n", ds, false), nlohmann::json::parse_error);
    EXPECT_EQ(ds.RecordCount(), 1u);
}

}  // namespace
}  // namespace zelto
