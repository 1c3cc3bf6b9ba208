// The envelope written in one pass into its text: byte for byte what the
// writer produced before (fingerprints of its output over a table of
// datasets), and rows written one by one by the row writer, as replies that
// lay out their own rows do, equal to the envelope's.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/json/envelope.h"

namespace zelto {
namespace {

DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return *DateTime::FromParts(y, mo, d, h, mi, s, ms);
}

// Every byte that needs an escape, accents, a character beyond U+FFFF.
std::string Awkward(int i) {
    std::string text = "n\xc3\xba" "mero " + std::to_string(i) + " \"aspas\" \\barra/ ";
    text.push_back(static_cast<char>(i % 32));
    text += "\x7f \xe2\x82\xac \xf0\x9f\x98\x80 \xc3\x87";
    return text;
}

void Fields(DataSet& ds) {
    ds.AddField("id", FieldKind::kAutoInc);
    ds.AddField("c\xc3\xb3" "digo \"x\"", FieldKind::kText, 20);  // a name that needs escapes
    ds.AddField("qtd", FieldKind::kInt64);
    ds.AddField(FieldDef{"preco", FieldKind::kDecimal, 0, 15, 4});
    ds.AddField(FieldDef{"taxa", FieldKind::kDecimal, 0, 30, 10});
    ds.AddField("peso", FieldKind::kFloat);
    ds.AddField("total", FieldKind::kMoney);
    ds.AddField("dia", FieldKind::kDate);
    ds.AddField("hora", FieldKind::kTime);
    ds.AddField("quando", FieldKind::kDateTime);
    ds.AddField("obs", FieldKind::kMemo);
    ds.AddField("foto", FieldKind::kBlob);
    ds.AddField("ativo", FieldKind::kBoolean);
    ds.CreateDataSet();
}

// `rows` rows; every seventh field of a row null, in turn.
void Fill(DataSet& ds, int rows) {
    Fields(ds);
    for (int i = 0; i < rows; ++i) {
        ds.Append();
        ds["id"].SetInt(i);
        ds.FieldAt(1).SetString(Awkward(i));
        ds["qtd"].SetInt(i % 2 ? -int64_t{1} << 52 : int64_t{i} * 1000000007);
        ds["preco"].SetMoney(Money::FromRaw(int64_t{i} * 12345 - 50000));
        ds["taxa"].SetFloat(i / 7.0);
        ds["peso"].SetFloat(i % 3 ? 1e-7 * i : 1e20 + i);
        ds["total"].SetMoney(Money::FromRaw(-int64_t{i} * 99999));
        ds["dia"].SetDateTime(At(1899 + i % 300, 1 + i % 12, 1 + i % 28));
        ds["hora"].SetDateTime(DateTime((i % 1000) / 1000.0));
        ds["quando"].SetDateTime(At(2026, 12, 13, i % 24, i % 60, i % 60, i % 1000));
        ds["obs"].SetString(i % 5 ? Awkward(i) + "\r\nlinha 2" : "");
        ds["foto"].SetBytes(std::string("\x00\xff", 2));
        ds["ativo"].SetBoolean(i % 2 == 0);
        ds.FieldAt(static_cast<size_t>(i % 13)).SetNull();
        ds.Post();
    }
}

struct Case {
    const char* what;
    int rows;
    bool with_status;
    const char* title;
    bool nulls_as_null;
    bool with_metadata;
    size_t size;           // of the text the writer produced before
    uint64_t fingerprint;  // FNV-1a of that text
};

uint64_t Fingerprint(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

const Case kCases[] = {
    {"no rows, status", 0, true, "", true, true, 619, 7419200185951309647ull},
    {"one row, title", 1, true, "T\xc3\xadtulo \"1\"", true, false, 342, 5774744264878147787ull},
    {"13 rows, nulls as null", 13, false, "", true, true, 5300, 11586062451470062560ull},
    {"13 rows, nulls as empty values", 13, true, "", false, false, 4782, 10571944915526398854ull},
    {"2,000 rows", 2000, true, "", true, false, 751576, 11236845958216052541ull},
};

// The one-row case in full.
const char* kOneRow =
    R"({"success":1,"title":"T\u00edtulo \"1\"","data":{"linhas":[{"id":null,)"
    R"("c\u00f3digo \"x\"":"n\u00famero 0 \"aspas\" \\barra/ \u0000\u007f \u20ac \ud83d\ude00 \u00c7",)"
    R"("qtd":0,"preco":-5,"taxa":0,"peso":1E20,"total":0,"dia":"1899-01-01T00:00:00.000",)"
    R"("hora":"1899-12-30T00:00:00.000","quando":"2026-12-13T00:00:00.000","obs":"","ativo":"True"}]}})";

TEST(EnvelopeOnePass, WritesWhatTheWriterWroteBefore) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        DataSet ds;
        Fill(ds, c.rows);
        const std::string text = DataSetToJsonText(ds, "linhas", c.with_status, c.title, c.nulls_as_null,
                                                   c.with_metadata);
        if (c.rows == 1) {
            EXPECT_EQ(text, kOneRow);
        }
        EXPECT_EQ(text.size(), c.size);
        EXPECT_EQ(Fingerprint(text), c.fingerprint);
    }
}

TEST(EnvelopeOnePass, RowsWrittenOneByOneAreTheEnvelopesRows) {
    for (bool nulls_as_null : {true, false}) {
        SCOPED_TRACE(nulls_as_null);
        DataSet ds;
        Fill(ds, 30);
        const std::string envelope = DataSetToJsonText(ds, "r", false, "", nulls_as_null, false);
        const EnvelopeRowWriter writer(ds, nulls_as_null);
        std::string rows;
        for (size_t i = 0; i < ds.RecordCount(); ++i) {
            if (i) rows += ",";
            writer.AppendRow(rows, ds.RowAt(i).Row());
        }
        EXPECT_EQ(envelope, R"({"data":{"r":[)" + rows + "]}}");

        // A row composed of nulls alone reads as a row whose every value is null.
        DataSet nulls;
        Fields(nulls);
        nulls.Append();
        nulls.Post();
        std::string composed;
        writer.AppendComposedRow(composed, [&](size_t f, std::string& out) { writer.AppendNullValue(out, f); });
        EXPECT_EQ(DataSetToJsonText(nulls, "r", false, "", nulls_as_null, false), R"({"data":{"r":[)" + composed + "]}}");

        // Members a reply writes itself, the rest from the row.
        std::string mixed;
        writer.AppendRow(mixed, ds.RowAt(0).Row(), [](size_t f, std::string& out) {
            if (f != 2) return false;
            out += "42";
            return true;
        });
        EXPECT_NE(mixed.find(R"("qtd":42,"preco":-5,)"), std::string::npos);
    }
}

// A value equal to the row before's is copied from that row's text: rows
// that repeat their values in runs of every length, nulls coming and going,
// a long text repeated, and members given between them, all read as rows
// written each on its own.
TEST(EnvelopeOnePass, ValuesRepeatedFromTheRowBeforeAreTheRowsOwn) {
    DataSet ds;
    Fields(ds);
    const std::string long_text = std::string(5000, 'y') + "\"\xc3\xa7";
    for (int i = 0; i < 40; ++i) {
        const int run = i / 3;  // values change every third row; some every row
        ds.Append();
        ds["id"].SetInt(run % 2);
        if (i % 4) ds.FieldAt(1).SetString(run % 5 ? Awkward(run) : long_text);
        ds["qtd"].SetInt(i % 7 == 0 ? i : run);
        ds["preco"].SetMoney(Money::FromRaw(run * 12345));
        if (run % 3) ds["taxa"].SetFloat(run / 7.0);
        ds["peso"].SetFloat(i % 2 ? -0.0 : 0.0);
        ds["total"].SetMoney(Money::FromRaw(i * 99999));
        ds["dia"].SetDateTime(At(2026, 12, 1 + run % 28));
        if (i % 5) ds["hora"].SetDateTime(DateTime((run % 1000) / 1000.0));
        ds["quando"].SetDateTime(At(2026, 12, 13, run % 24));
        if (run % 2) ds["obs"].SetString(run % 4 ? "" : Awkward(i));
        ds["ativo"].SetInt(run % 2);
        ds.Post();
    }
    for (bool nulls_as_null : {true, false}) {
        SCOPED_TRACE(nulls_as_null);
        const EnvelopeRowWriter writer(ds, nulls_as_null);
        std::string each, repeated, each_given, repeated_given;
        EnvelopeRowWriter::Repeats repeats, repeats_given;
        for (size_t i = 0; i < ds.RecordCount(); ++i) {
            const uint32_t row = ds.RowAt(i).Row();
            writer.AppendRow(each, row);
            writer.AppendRowWith(repeated, row, {}, &repeats);
            // Members given on some rows only, in place of repeated values.
            std::vector<std::string_view> given(ds.FieldCount());
            if (i % 3 == 1) given[2] = "7";
            if (i % 4 == 2) given[7] = R"("dia")";
            writer.AppendRowWith(each_given, row, given);
            writer.AppendRowWith(repeated_given, row, given, &repeats_given);
            each += ',', repeated += ',', each_given += ',', repeated_given += ',';
        }
        EXPECT_EQ(repeated, each);
        EXPECT_EQ(repeated_given, each_given);
        EXPECT_EQ(DataSetToJsonText(ds, "r", false, "", nulls_as_null, false),
                  R"({"data":{"r":[)" + each.substr(0, each.size() - 1) + "]}}");
    }
}

// The row writer gives each text room for its escapes and writes a long one
// a slice at a time: texts around those lengths, escapes at their ends, and
// members given as JSON text read as the text writer writes them.
TEST(EnvelopeOnePass, RowsHoldLongTextsAndGivenMembers) {
    DataSet ds;
    ds.AddField("id", FieldKind::kInt32);
    ds.AddField("texto", FieldKind::kText, 20000);
    ds.AddField("obs", FieldKind::kMemo);
    ds.CreateDataSet();
    std::vector<std::string> texts;
    for (size_t length : {0, 1, 2, 3, 7, 8, 9, 16, 17, 1023, 1024, 1025, 4095, 4096, 4097, 10000}) {
        std::string text(length, 'x');
        if (length > 2) text.replace(length - 2, 2, "\xc3\xa7");  // ends in "ç"
        if (length > 4) text[length / 2] = '"';
        texts.push_back(text);
        ds.Append();
        ds["id"].SetInt(static_cast<int64_t>(length));
        ds["texto"].SetString(text);
        ds["obs"].SetString(std::string(text.rbegin(), text.rend()));  // starts with a stray byte
        ds.Post();
    }
    const EnvelopeRowWriter writer(ds, true);
    std::string rows, expected;
    for (size_t i = 0; i < texts.size(); ++i) {
        writer.AppendRow(rows, ds.RowAt(i).Row());
        expected += R"({"id":)" + std::to_string(texts[i].size()) + R"(,"texto":)";
        AppendJsonString(expected, texts[i]);
        expected += R"(,"obs":)";
        AppendJsonString(expected, std::string(texts[i].rbegin(), texts[i].rend()));
        expected += "}";
    }
    EXPECT_EQ(rows, expected);

    std::string given_row;
    const std::string_view given[] = {"42", {}, R"("dado")"};
    writer.AppendRowWith(given_row, ds.RowAt(4).Row(), given);
    std::string own;
    AppendJsonString(own, texts[4]);
    EXPECT_EQ(given_row, R"({"id":42,"texto":)" + own + R"(,"obs":"dado"})");
}

}  // namespace
}  // namespace zelto

