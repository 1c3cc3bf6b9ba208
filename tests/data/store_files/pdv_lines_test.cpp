/*
 * Tests that turn a dataset into pipe-separated lines: a header "H|" line of field names, then one
 * "D|" line per record, each field ending in "|". PdvLineRules choose how values are written: the
 * decimal separator, what a null shows, and how text is escaped, with load-file rules and
 * table-export rules differing case by case. Small helpers build one-field datasets so each field
 * kind can be checked under both rule sets. SavePdvLines then writes the lines to disk in a
 * single-byte code page, ending every line with CRLF.
 */
#include "data/store_files/pdv_lines.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <functional>

#include "tests/support/temp_folder.h"

namespace zelto {
namespace {

// Load-file rules with fixed separators, so the cases read the same on any machine.
PdvLineRules LoadRules() {
    // Only the date and time separators are fixed here; the decimal separator stays as
    // LoadFileRules sets it, which the expected "3,5000" shows to be a comma.
    PdvLineRules rules = LoadFileRules();
    rules.date_separator = '/';
    rules.time_separator = ':';
    return rules;
}

// The decimal separator is a parameter, so one export case can check "." and another ",".
PdvLineRules ExportRules(char decimal) {
    PdvLineRules rules = TableExportRules();
    rules.decimal_separator = decimal;
    rules.date_separator = '/';
    rules.time_separator = ':';
    return rules;
}

// FromParts' result is dereferenced, so only valid dates and times may be passed.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return *DateTime::FromParts(y, mo, d, h, mi, s); }

// A one-field dataset per value: field kind, how to set it, the expected text
// in a load file and in a table export with "." as decimal separator.
struct ValueCase {
    FieldKind kind;
    std::function<void(Field)> set;
    std::string load;
    std::string exported;
};

// Each call builds a fresh one-record dataset. Text fields get size 100 and others 0, and a null
// setter leaves the field null. The first line is the header, so the data line is the last of the
// two.
std::string DataLine(const ValueCase& c, const PdvLineRules& rules) {
    DataSet ds;
    ds.AddField("v", c.kind, c.kind == FieldKind::kText ? 100 : 0);
    ds.CreateDataSet();
    ds.Append();
    if (c.set) c.set(ds["v"]);
    ds.Post();
    std::vector<std::string> lines;
    AppendPdvLines(ds, rules, lines);
    EXPECT_EQ(lines.size(), 2u);
    return lines.back();
}

// The record shows every rule at once: CRLF in text becomes "<#13>", 3.5 gets four decimals as
// "3,5000", and the date is written day first. The lines are appended after "kept", never
// replacing it.
TEST(PdvLines, TheExampleTable) {
    DataSet ds;
    ds.AddField("codigo", FieldKind::kInt32);
    ds.AddField("nome", FieldKind::kText, 60);
    ds.AddField("preco", FieldKind::kDecimal);
    ds.AddField("datacadastro", FieldKind::kDateTime);
    ds.CreateDataSet();
    ds.Append();
    ds["codigo"].SetInt(12);
    ds["nome"].SetString("Caneta\r\nazul");
    ds["preco"].SetMoney(*Money::Parse("3.5"));
    ds["datacadastro"].SetDateTime(At(2021, 3, 15, 14, 5, 9));
    ds.Post();
    ds.First();

    std::vector<std::string> lines = {"kept"};
    PdvLineRules rules = LoadRules();
    AppendPdvLines(ds, rules, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "H|codigo|nome|preco|datacadastro|",
                                               "D|12|Caneta<#13>azul|3,5000|15/03/2021 14:05:09|"}));
    EXPECT_TRUE(ds.Eof());  // left after the last row

    lines.clear();
    AppendPdvLines(ds, ExportRules('.'), lines);
    EXPECT_EQ(lines.back(), "D|12|Caneta<#13>azul|3.5000|15/03/2021 14:05:09|");
}

// Null handling differs by kind: a null Int32 is empty, while a null Int64 or Decimal gives
// "0,0000". A null DateTime gives 30/12/1899 in a load file but empty in an export. Int64 is
// written with four decimals. 922337203685477 is the largest whole value that still fits: times
// 10000 it stays below INT64_MAX. Rounding is to four places: 2.34567 gives 2,3457, and -1e-6
// gives 0,0000 with no sign.
TEST(PdvLines, ValuesByKindNullsAndRanges) {
    const ValueCase cases[] = {
        {FieldKind::kInt32, [](Field f) { f.SetInt(-42); }, "D|-42|", "D|-42|"},
        {FieldKind::kInt32, nullptr, "D||", "D||"},
        {FieldKind::kInt16, [](Field f) { f.SetInt(7); }, "D|7|", "D|7|"},
        {FieldKind::kInt64, [](Field f) { f.SetInt(3); }, "D|3,0000|", "D|3.0000|"},
        {FieldKind::kInt64, [](Field f) { f.SetInt(-9); }, "D|-9,0000|", "D|-9.0000|"},
        {FieldKind::kInt64, [](Field f) { f.SetInt(922337203685477); }, "D|922337203685477,0000|",
         "D|922337203685477.0000|"},
        {FieldKind::kInt64, nullptr, "D|0,0000|", "D|0.0000|"},
        {FieldKind::kDecimal, [](Field f) { f.SetMoney(*Money::Parse("1234567.5")); }, "D|1234567,5000|",
         "D|1234567.5000|"},
        {FieldKind::kDecimal, [](Field f) { f.SetMoney(*Money::Parse("-0.5")); }, "D|-0,5000|", "D|-0.5000|"},
        {FieldKind::kMoney, [](Field f) { f.SetMoney(*Money::Parse("-0.25")); }, "D|-0,2500|", "D|-0.2500|"},
        {FieldKind::kDecimal, [](Field f) { f.SetString("2.34567"); }, "D|2,3457|", "D|2.3457|"},
        {FieldKind::kDecimal, nullptr, "D|0,0000|", "D|0.0000|"},
        {FieldKind::kFloat, [](Field f) { f.SetFloat(1.23456); }, "D|1,2346|", "D|1.2346|"},
        {FieldKind::kFloat, [](Field f) { f.SetFloat(-1e-6); }, "D|0,0000|", "D|0.0000|"},
        {FieldKind::kDateTime, nullptr, "D|30/12/1899 00:00:00|", "D||"},
        {FieldKind::kDateTime, [](Field f) { f.SetDateTime(DateTime(-1.0)); }, "D|29/12/1899 00:00:00|", "D||"},
        {FieldKind::kDate, [](Field f) { f.SetDateTime(At(2021, 3, 15)); }, "D|15/03/2021 00:00:00|",
         "D|15/03/2021 00:00:00|"},
        {FieldKind::kTime, [](Field f) { f.SetDateTime(DateTime(0.5)); }, "D|30/12/1899 12:00:00|",
         "D|30/12/1899 12:00:00|"},
        {FieldKind::kTimeStamp, [](Field f) { f.SetDateTime(At(2024, 12, 31, 23, 59, 59)); },
         "D|31/12/2024 23:59:59|", "D|31/12/2024 23:59:59|"},
        {FieldKind::kText, nullptr, "D||", "D||"},
        {FieldKind::kText, [](Field f) { f.SetString("Açúcar"); }, "D|Açúcar|", "D|Açúcar|"},
        {FieldKind::kMemo, [](Field f) { f.SetString("l1\r\nl2\nl3"); }, "D|l1<#13>l2l3|", "D|l1<#13>l2<#13>l3|"},
        {FieldKind::kBoolean, [](Field f) { f.SetBoolean(true); }, "D|True|", "D|True|"},
        {FieldKind::kBoolean, [](Field f) { f.SetBoolean(false); }, "D|False|", "D|False|"},
        {FieldKind::kBlob, [](Field f) { f.SetBytes("p\xE7o|\"x\""); }, "D|pço<#179><#34>x<#34>|", "D|pço<#179>''x''|"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataLine(c, LoadRules()), c.load) << FieldKindName(c.kind) << " " << c.load;
        EXPECT_EQ(DataLine(c, ExportRules('.')), c.exported) << FieldKindName(c.kind) << " " << c.exported;
    }
    // With "," chosen for the export, a money value of 1.5 reads the same as in a load file.
    ValueCase comma{FieldKind::kMoney, [](Field f) { f.SetMoney(*Money::Parse("1.5")); }, "", ""};
    EXPECT_EQ(DataLine(comma, ExportRules(',')), "D|1,5000|");
}

// -922337203685478 times 10000 falls below INT64_MIN. Load files then write the number plain, or
// in exponent form for a float, and exports throw instead.
TEST(PdvLines, NumbersBeyondTheFourDecimalRange) {
    const ValueCase cases[] = {
        {FieldKind::kInt64, [](Field f) { f.SetInt(INT64_MAX); }, "D|9223372036854775807|", ""},
        {FieldKind::kInt64, [](Field f) { f.SetInt(-922337203685478); }, "D|-922337203685478|", ""},
        {FieldKind::kFloat, [](Field f) { f.SetFloat(1.5e20); }, "D|1,5E20|", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataLine(c, LoadRules()), c.load);
        EXPECT_THROW(DataLine(c, ExportRules('.')), std::runtime_error) << c.load;
    }
    // Decimals wider than the fixed-point type are held as doubles.
    for (auto [value, load] : {std::pair{1.2345678, "D|1,2346|"}, std::pair{2.5e16, "D|2,5E16|"}}) {
        DataSet ds;
        ds.AddField(FieldDef{"v", FieldKind::kDecimal, 0, 22, 8});
        ds.CreateDataSet();
        ds.Append();
        ds["v"].SetFloat(value);
        ds.Post();
        std::vector<std::string> lines;
        AppendPdvLines(ds, LoadRules(), lines);
        EXPECT_EQ(lines.back(), load);
    }
}

// Load text keeps only CRLF, as "<#13>", and drops a lone CR or LF, so "a\n\rb" gives "ab".
// Exports turn CRLF, CR and LF each into one "<#13>": "\r\r\n" gives two. A quote is "<#34>" in a
// load file and two apostrophes in an export.
TEST(PdvLines, TextEscapes) {
    struct Case { std::string text, load, exported; } cases[] = {
        {"a\r\nb", "a<#13>b", "a<#13>b"},
        {"a\n\rb", "ab", "a<#13><#13>b"},
        {"a\rb\nc", "abc", "a<#13>b<#13>c"},
        {"\r\r\n", "<#13>", "<#13><#13>"},
        {"x|y", "x<#179>y", "x<#179>y"},
        {"D'Avila", "D<#39>Avila", "D'Avila"},
        {"say \"hi\"", "say <#34>hi<#34>", "say ''hi''"},
        {"<#13> & #", "<#13> & #", "<#13> & #"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapePdvLoadText(c.text), c.load) << c.text;
        EXPECT_EQ(EscapePdvField(c.text), c.exported) << c.text;
    }
}

// Before CreateDataSet the dataset is closed and nothing is appended. Once open but empty, only
// the header comes out. Each CR or LF in a field name becomes one space, so "c\r\nd" gives "c  d".
TEST(PdvLines, HeaderBlanksLineBreaksAndClosedOrEmptyDatasets) {
    DataSet ds;
    ds.AddField("a\nb", FieldKind::kInt32);
    ds.AddField("c\r\nd", FieldKind::kText, 10);
    std::vector<std::string> lines = {"before"};
    AppendPdvLines(ds, LoadRules(), lines);  // not open: nothing
    EXPECT_EQ(lines, std::vector<std::string>{"before"});
    ds.CreateDataSet();
    lines.clear();
    DataSetToPdvLoadLines(ds, lines);
    EXPECT_EQ(lines, std::vector<std::string>{"H|a b|c  d|"});
}

// Table exports take the decimal separator from ProcessRegionalSeparators, while load lines stay
// with a comma. The locale and localeconv are checked afterwards to show the lookup left them as
// they were.
TEST(PdvLines, ExportsUseTheRegionalDecimalSeparatorWithoutChangingIt) {
    std::string before = ::setlocale(LC_ALL, nullptr);
    char point = *::localeconv()->decimal_point;
    DataSet ds;
    ds.AddField("v", FieldKind::kMoney);
    ds.CreateDataSet();
    ds.Append();
    ds["v"].SetMoney(*Money::Parse("2.5"));
    ds.Post();
    std::vector<std::string> lines;
    TableToPdvLines(ds, lines);
    const RegionalSeparators& regional = ProcessRegionalSeparators();
    EXPECT_EQ(lines.back(), std::string("D|2") + regional.decimal + "5000|");
    lines.clear();
    DataSetToPdvLoadLines(ds, lines);
    EXPECT_EQ(lines.back(), "D|2,5000|");
    EXPECT_EQ(::setlocale(LC_ALL, nullptr), before);
    EXPECT_EQ(*::localeconv()->decimal_point, point);
}

// Characters outside the code page, such as the last one in the second line, are written as "?".
// Every line, the last included, ends with CRLF.
TEST(PdvLines, SavedFileIsInTheCodePageWithCrLf) {
    test::TempFolder folder;
    std::string path = folder.Path() + "produto.pdv";
    SavePdvLines({"H|nome|", "D|Açúcar €5 ñ 日|", "D||"}, path);
    EXPECT_EQ(test::ReadFileBytes(path), "H|nome|\r\nD|A\xE7\xFA" "car \x80" "5 \xF1 ?|\r\nD||\r\n");

    // An empty list still truncates the file to zero bytes.
    SavePdvLines({}, path);  // a closed dataset's file: zero bytes, replacing the old one
    EXPECT_EQ(test::ReadFileBytes(path), "");

    // A long ASCII run followed by accented text still converts every chunk.
    std::vector<std::string> many(40000, "D|0123456789012345678901234567890123456789|");
    many.push_back("D|ção|");
    SavePdvLines(many, path);
    std::string bytes = test::ReadFileBytes(path);
    // 40000 lines of 43 characters plus CRLF take 45 bytes each. "D|ção|" takes 6 bytes once
    // converted, plus 2 for CRLF.
    EXPECT_EQ(bytes.size(), 40000u * 45 + 8);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), "D|\xE7\xE3o|\r\n");
}

}  // namespace
}  // namespace zelto
