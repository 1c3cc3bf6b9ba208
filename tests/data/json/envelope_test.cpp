/*
 * Tests the envelope writers that turn a DataSet into JSON text or a JsonValue, and the mapping
 * between field kinds and the type names in "metadata". Each case builds a dataset with AddField,
 * CreateDataSet and Append/Set/Post, then compares the whole output, so member order, number forms
 * and escapes are checked together. The flags after the dataset name decide whether
 * "success"/"message", a title, nulls and "metadata" appear. AddDataSetToJson adds datasets one
 * after another to a single envelope, and the order in which members were first created sets their
 * order in the text.
 */
#include "data/json/envelope.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zelto {
namespace {

// Dereferences FromParts without a check, so callers must pass valid dates; the time parts default
// to zero, which gives midnight.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return *DateTime::FromParts(y, mo, d, h, mi, s, ms);
}

// The dataset of the envelope example: one row of a product.
void FillProduct(DataSet& ds) {
    ds.AddField("codigo", FieldKind::kText, 20);
    // The metadata reports this decimal as "float" of size 11, not its precision of 15.
    FieldDef preco{"preco", FieldKind::kDecimal, 0, 15, 2};
    ds.AddField(preco);
    ds.CreateDataSet();
    ds.Append();
    ds["codigo"].SetString("001");
    ds["preco"].SetMoney(*Money::Parse("10.50"));
    ds.Post();
}

// One field of every kind, and one row of values followed by one row of nulls.
void FillEveryKind(DataSet& ds) {
    ds.AddField("i8", FieldKind::kInt8);
    ds.AddField("i16", FieldKind::kInt16);
    ds.AddField("i32", FieldKind::kInt32);
    ds.AddField("auto", FieldKind::kAutoInc);
    ds.AddField("i64", FieldKind::kInt64);
    // "dec" and "wide" both become "float" of size 11; "wide" keeps all eight decimals, while a
    // kFloat is cut to four.
    ds.AddField(FieldDef{"dec", FieldKind::kDecimal, 0, 18, 4});
    ds.AddField(FieldDef{"wide", FieldKind::kDecimal, 0, 30, 8});
    ds.AddField("money", FieldKind::kMoney);
    ds.AddField("float", FieldKind::kFloat);
    ds.AddField("date", FieldKind::kDate);
    ds.AddField("time", FieldKind::kTime);
    ds.AddField("datetime", FieldKind::kDateTime);
    ds.AddField("stamp", FieldKind::kTimeStamp);
    ds.AddField("text", FieldKind::kText, 40);
    // Memo and blob sizes are repeated in the metadata as declared, but the blob never appears
    // among the values.
    ds.AddField("memo", FieldKind::kMemo, 1);
    ds.AddField("blob", FieldKind::kBlob, 1);
    ds.AddField("flag", FieldKind::kBoolean, 2);
    ds.CreateDataSet();
    ds.Append();
    ds["i8"].SetInt(-8);
    ds["i16"].SetInt(1600);
    ds["i32"].SetInt(-2147483647);
    ds["auto"].SetInt(7);
    ds["i64"].SetInt(12345678901);
    ds["dec"].SetMoney(*Money::Parse("10.50"));
    ds["wide"].SetFloat(0.12345678);
    ds["money"].SetMoney(*Money::Parse("-1234.5678"));
    ds["float"].SetFloat(0.123456);
    ds["date"].SetDateTime(At(2024, 3, 5));
    // Only the fraction of a day is kept, which is the difference of the two Days() values, so it
    // is written on the zero day as "1899-12-30T14:07:09.123".
    ds["time"].SetDateTime(DateTime(At(2024, 3, 5, 14, 7, 9, 123).Days() - At(2024, 3, 5).Days()));
    ds["datetime"].SetDateTime(At(2024, 3, 5, 14, 7, 9, 123));
    ds["stamp"].SetDateTime(At(1999, 12, 31, 23, 59, 59, 999));
    ds["text"].SetString("Jo\xc3\xa3o \"Z\"\t\\ \xe2\x82\xac\n");
    ds["memo"].SetString("linha 1\r\nlinha 2 \xc3\xa7");
    ds["blob"].SetBytes(std::string("\x00\xff\x01", 3));
    ds["flag"].SetBoolean(true);
    ds.Post();
    // Nothing is set before Post, so every field of this second row is null.
    ds.Append();
    ds.Post();
}

// Numbers of every kind have size 11, and kInt64 is listed as "float". Date and time kinds have
// size 0, and the other kinds keep their declared size.
const char* kEveryKindMetadata =
    R"([{"name":"i8","type":"int","size":11},{"name":"i16","type":"int","size":11},)"
    R"({"name":"i32","type":"int","size":11},{"name":"auto","type":"int","size":11},)"
    R"({"name":"i64","type":"float","size":11},{"name":"dec","type":"float","size":11},)"
    R"({"name":"wide","type":"float","size":11},{"name":"money","type":"float","size":11},)"
    R"({"name":"float","type":"float","size":11},{"name":"date","type":"datetime","size":0},)"
    R"({"name":"time","type":"datetime","size":0},{"name":"datetime","type":"datetime","size":0},)"
    R"({"name":"stamp","type":"datetime","size":0},{"name":"text","type":"string","size":40},)"
    R"({"name":"memo","type":"memo","size":1},{"name":"blob","type":"blob","size":1},)"
    R"({"name":"flag","type":"string","size":2}])";

const char* kEveryKindValues =
    R"({"i8":-8,"i16":1600,"i32":-2147483647,"auto":7,"i64":12345678901,"dec":10.5,"wide":0.12345678,)"
    R"("money":-1234.5678,"float":0.1235,"date":"2024-03-05T00:00:00.000","time":"1899-12-30T14:07:09.123",)"
    R"("datetime":"2024-03-05T14:07:09.123","stamp":"1999-12-31T23:59:59.999",)"
    R"("text":"Jo\u00e3o \"Z\"\t\\ \u20ac\n","memo":"linha 1\r\nlinha 2 \u00e7","flag":"True"})";

TEST(Envelope, WritesTheExampleOfOneProduct) {
    DataSet ds;
    FillProduct(ds);
    EXPECT_EQ(DataSetToJsonText(ds, "produto", true, "", true, true),
              R"({"success":1,"metadata":{"produto":[{"name":"codigo","type":"string","size":20},)"
              R"({"name":"preco","type":"float","size":11}]},"data":{"produto":[{"codigo":"001","preco":10.5}]}})");
    // Writing leaves the cursor at end of file instead of putting it back.
    EXPECT_TRUE(ds.Eof());  // left after its last row
}

TEST(Envelope, WritesEveryFieldKindWithNullsOnAndOff) {
    DataSet ds;
    FillEveryKind(ds);
    // With nulls on, every null is written as null except the memo, which is written as ""; the
    // blob is still absent.
    std::string with_nulls = std::string(R"({"success":1,"metadata":{"t":)") + kEveryKindMetadata +
                             R"(},"data":{"t":[)" + kEveryKindValues +
                             R"(,{"i8":null,"i16":null,"i32":null,"auto":null,"i64":null,"dec":null,"wide":null,)"
                             R"("money":null,"float":null,"date":null,"time":null,"datetime":null,"stamp":null,)"
                             R"("text":null,"memo":"","flag":null}]}})";
    EXPECT_EQ(DataSetToJsonText(ds, "t", true, "", true, true), with_nulls);
    // With nulls off, null numbers are written as 0, null date and time fields as the zero day,
    // and texts and the boolean as "".
    std::string without_nulls = std::string(R"({"data":{"t":[)") + kEveryKindValues +
                                R"(,{"i8":0,"i16":0,"i32":0,"auto":0,"i64":0,"dec":0,"wide":0,"money":0,"float":0,)"
                                R"("date":"1899-12-30T00:00:00.000","time":"1899-12-30T00:00:00.000",)"
                                R"("datetime":"1899-12-30T00:00:00.000","stamp":"1899-12-30T00:00:00.000",)"
                                R"("text":"","memo":"","flag":""}]}})";
    EXPECT_EQ(DataSetToJsonText(ds, "t", false, "", false, false), without_nulls);
    // The object form serialises to the same text.
    EXPECT_EQ(DataSetToJson(ds, "t", true, "", true, true).Text(), with_nulls);
    EXPECT_EQ(DataSetToJson(ds, "t", false, "", false, false).Text(), without_nulls);
}

TEST(Envelope, WritesNumbersOfTheFloatKinds) {
    // A kFloat is rounded to four decimals when that fixed form holds it, so 0.00005 gives 0.0001
    // and 1.5e-7 gives 0. Decimals and money keep their value, so 1.5e-7 in a decimal gives
    // 1.5E-7.
    struct Case { FieldKind kind; int precision, scale; double value; const char* text; } cases[] = {
        {FieldKind::kFloat, 0, 0, 0.123456, "0.1235"},         // four decimals first
        {FieldKind::kFloat, 0, 0, 0.00005, "0.0001"},
        {FieldKind::kFloat, 0, 0, 1e20, "1E20"},               // beyond the fixed point: as it is
        {FieldKind::kFloat, 0, 0, 1.5e-7, "0"},
        {FieldKind::kFloat, 0, 0, -2.5, "-2.5"},
        {FieldKind::kFloat, 0, 0, 12345678901.25, "12345678901.25"},
        {FieldKind::kDecimal, 30, 10, 1.5e-7, "1.5E-7"},        // decimals keep their value
        {FieldKind::kDecimal, 30, 10, 0.1, "0.1"},
        {FieldKind::kDecimal, 12, 2, 10.5, "10.5"},
        {FieldKind::kMoney, 0, 0, 0.1, "0.1"},
    };
    for (const auto& c : cases) {
        DataSet ds;
        ds.AddField(FieldDef{"v", c.kind, 0, c.precision, c.scale});
        ds.CreateDataSet();
        ds.Append();
        ds["v"].SetFloat(c.value);
        ds.Post();
        // An empty dataset name is written as "records" under "data".
        EXPECT_EQ(DataSetToJsonText(ds, "", false, "", true, false), std::string(R"({"data":{"records":[{"v":)") +
                                                                         c.text + "}]}}")
            << c.text;
    }
    // Int64 uses 15 significant digits, so 1000000000000000 is written as 1E15.
    struct IntCase { int64_t value; const char* text; } ints[] = {
        {0, "0"}, {-1, "-1"}, {999999999999999, "999999999999999"},
        {1000000000000000, "1E15"}, {INT64_MAX, "9.22337203685478E18"}, {INT64_MIN, "-9.22337203685478E18"},
    };
    for (const auto& c : ints) {
        DataSet ds;
        ds.AddField("v", FieldKind::kInt64);
        ds.CreateDataSet();
        ds.Append();
        ds["v"].SetInt(c.value);
        ds.Post();
        EXPECT_EQ(DataSetToJsonText(ds, "x", false, "", true, false), std::string(R"({"data":{"x":[{"v":)") + c.text + "}]}}")
            << c.text;
    }
}

TEST(Envelope, WritesStatusTitleAndEmptyDatasets) {
    DataSet empty;
    empty.AddField("codigo", FieldKind::kText, 6);
    empty.AddField("foto", FieldKind::kBlob);
    empty.CreateDataSet();
    const char* meta = R"([{"name":"codigo","type":"string","size":6},{"name":"foto","type":"blob","size":0}])";
    // For an empty dataset with status on, "success" is 0 with a fixed message and there is no
    // "data". The title follows the message and the metadata comes last.
    struct Case { bool status; const char* title; bool metadata; std::string text; } cases[] = {
        {true, "", true,
         std::string(R"({"success":0,"message":"Nenhum dado encontrado","metadata":{"n":)") + meta + "}}"},
        {true, "Relat\xc3\xb3rio", false, R"({"success":0,"message":"Nenhum dado encontrado","title":"Relat\u00f3rio"})"},
        {false, "", false, "{}"},
        {false, "T", true, std::string(R"({"title":"T","metadata":{"n":)") + meta + "}}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataSetToJsonText(empty, "n", c.status, c.title, true, c.metadata), c.text);
        EXPECT_EQ(DataSetToJson(empty, "n", c.status, c.title, true, c.metadata).Text(), c.text);
    }
    DataSet one;
    FillProduct(one);
    // With an empty name, the metadata key stays "" while the data key becomes "records".
    EXPECT_EQ(DataSetToJsonText(one, "", true, "Lista", false, true),
              R"({"success":1,"title":"Lista","metadata":{"":[{"name":"codigo","type":"string","size":20},)"
              R"({"name":"preco","type":"float","size":11}]},"data":{"records":[{"codigo":"001","preco":10.5}]}})");
    // A dataset that was never opened (a query on a lost connection) reads as empty.
    DataSet closed;
    // A dataset that was never created gives the empty status and an empty field list.
    EXPECT_EQ(DataSetToJsonText(closed, "x", true, "", true, true),
              R"({"success":0,"message":"Nenhum dado encontrado","metadata":{"x":[]}})");
}

TEST(Envelope, AddsDatasetsOneByOne) {
    DataSet header, items, empty;
    FillProduct(header);
    items.AddField("item", FieldKind::kInt32);
    items.AddField("obs", FieldKind::kText, 10);
    items.CreateDataSet();
    for (int i = 1; i <= 2; ++i) {
        items.Append();
        items["item"].SetInt(i);
        if (i == 1) items["obs"].SetString("a");
        items.Post();
    }
    empty.AddField("x", FieldKind::kInt32);
    empty.CreateDataSet();

    // With the flag false, "metadata" is still created, holding an empty list; it is created
    // before "data", so it is written first.
    JsonValue envelope = AddDataSetToJson(header, "prevenda", false);
    AddDataSetToJson(envelope, items, "prevendaproduto", true);
    // An empty dataset still adds its field list and an empty "data" array.
    AddDataSetToJson(envelope, empty, "vazio", true);
    EXPECT_EQ(envelope.Text(),
              R"({"metadata":{"prevenda":[],"prevendaproduto":[{"name":"item","type":"int","size":11},)"
              R"({"name":"obs","type":"string","size":10}],"vazio":[{"name":"x","type":"int","size":11}]},)"
              R"("data":{"prevenda":[{"codigo":"001","preco":10.5}],)"
              R"("prevendaproduto":[{"item":1,"obs":"a"},{"item":2,"obs":null}],"vazio":[]}})");

    // An empty dataset added to its own envelope brings "data":{"N":[]}.
    JsonValue status = DataSetToJson(empty, "N", true, "", true, true);
    AddDataSetToJson(status, empty, "N", true);
    EXPECT_EQ(status.Text(), R"({"success":0,"message":"Nenhum dado encontrado",)"
                             R"("metadata":{"N":[{"name":"x","type":"int","size":11}]},"data":{"N":[]}})");

    // Joining an envelope with rows and no metadata: "metadata" comes after "data".
    JsonValue joined = DataSetToJson(header, "promocao", true, "", true, false);
    // The envelope had no "metadata" yet, so the one created here is written after "data".
    AddDataSetToJson(joined, header, "codigo", true);
    EXPECT_EQ(joined.Text(),
              R"({"success":1,"data":{"promocao":[{"codigo":"001","preco":10.5}],)"
              R"("codigo":[{"codigo":"001","preco":10.5}]},"metadata":{"codigo":[{"name":"codigo","type":"string",)"
              R"("size":20},{"name":"preco","type":"float","size":11}]}})");

    // A status object with datasets added, as a controller builds it.
    JsonValue reply = JsonValue::Object();
    reply["success"] = 1;
    AddDataSetToJson(reply, items, "itens", false);
    EXPECT_EQ(reply.Text(), R"({"success":1,"metadata":{"itens":[]},"data":{"itens":[{"item":1,"obs":"a"},)"
                            R"({"item":2,"obs":null}]}})");
}

TEST(Envelope, NamesTheFieldTypes) {
    struct Case { FieldKind kind; const char* name; } cases[] = {
        {FieldKind::kBlob, "blob"}, {FieldKind::kMemo, "memo"}, {FieldKind::kInt8, "int"},
        {FieldKind::kInt16, "int"}, {FieldKind::kInt32, "int"}, {FieldKind::kAutoInc, "int"},
        {FieldKind::kInt64, "float"}, {FieldKind::kDecimal, "float"}, {FieldKind::kMoney, "float"},
        {FieldKind::kFloat, "float"}, {FieldKind::kDate, "datetime"}, {FieldKind::kTime, "datetime"},
        {FieldKind::kDateTime, "datetime"}, {FieldKind::kTimeStamp, "datetime"}, {FieldKind::kText, "string"},
        {FieldKind::kBoolean, "string"},
    };
    // kInt64 shares "float" with the decimal kinds, and kBoolean shares "string" with text.
    for (const auto& c : cases) EXPECT_STREQ(FieldTypeName(c.kind), c.name) << c.name;
    struct Back { const char* name; FieldKind kind; } back[] = {
        {"blob", FieldKind::kBlob}, {"memo", FieldKind::kMemo}, {"int", FieldKind::kInt32},
        {"float", FieldKind::kMoney}, {"datetime", FieldKind::kDateTime}, {"string", FieldKind::kText},
        {"variant", FieldKind::kText}, {"", FieldKind::kText},
    };
    // "int" reads back as kInt32 and "float" as kMoney; any unknown name, the empty one included,
    // falls back to kText.
    for (const auto& b : back) EXPECT_EQ(FieldTypeFromName(b.name), b.kind) << b.name;
}

}  // namespace
}  // namespace zelto
