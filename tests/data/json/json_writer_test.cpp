/*
 * Tests the low-level JSON writer: string escaping to pure ASCII, the general number form, money,
 * integers and dates, and comma placement in the chained JsonWriter. It also covers the status
 * helpers and JsonValue, whose objects keep insertion order and copy deeply. The string tests
 * compare against a plain reference model at every byte position and across long-text slices,
 * where a fast path or a split point could go wrong.
 */
#include "data/json/json_writer.h"

#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "data/json/json_status.h"
#include "data/json/json_value.h"

namespace zelto {
namespace {

std::string Quoted(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

TEST(JsonWriter, EscapesStringsAsPureAscii) {
    struct Case { std::string text; const char* json; } cases[] = {
        {"", R"("")"},
        {"abc 123 ~", R"("abc 123 ~")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\temp\\", R"("C:\\temp\\")"},
        {"a/b", R"("a/b")"},
        {"\b\t\n\v\f\r", R"("\b\t\n\v\f\r")"},
        {std::string("\0\x01\x07\x0e\x1f", 5), R"("\u0000\u0001\u0007\u000e\u001f")"},
        {"\x7f", R"("\u007f")"},
        {"a\xc3\xa7o", R"("a\u00e7o")"},                        // ç
        {"\xc3\xa9", R"("\u00e9")"},                            // é
        {"\xe2\x82\xac 5", R"("\u20ac 5")"},                    // €
        {"\xef\xbf\xbf", R"("\uffff")"},                        // last of the BMP
        {"\xf0\x9f\x98\x80!", R"("\ud83d\ude00!")"},            // emoji: surrogate pair
        {"\xf4\x8f\xbf\xbf", R"("\udbff\udfff")"},              // U+10FFFF
        {"x\xffy", R"("x\ufffdy")"},                            // stray byte: replacement character
        {"\xc2\x80 \xdf\xbf", R"("\u0080 \u07ff")"},              // the two-byte range's ends
        {"\xc0\x80", R"("\ufffd\ufffd")"},                        // overlong
        {"a\xc3", R"("a\ufffd")"}, {"\xc3" "A", R"("\ufffdA")"},     // cut short
    };
    for (const auto& c : cases) EXPECT_EQ(Quoted(c.text), c.json) << c.text;
}

// The writer checks texts eight bytes at a time and collects escapes in a
// buffer of its own: every ASCII byte and a "ç" at every position of texts
// from 1 to 20 bytes and around the lengths where it changes paths.
TEST(JsonWriter, EscapesEveryByteAtEveryPositionAndLength) {
    // The reference escaper handles only ASCII and two-byte sequences that start with 0xC3, which
    // is all these texts hold.
    auto expected_of = [](std::string_view text) {
        std::string json = "\"";
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            static const char* const kShort[] = {"\\b", "\\t", "\\n", "\\v", "\\f", "\\r"};
            char unit[8];
            if (c == '"') json += "\\\"";
            else if (c == '\\') json += "\\\\";
            else if (c >= 8 && c <= 13) json += kShort[c - 8];
            else if (c == 0xC3) std::snprintf(unit, sizeof unit, "\\u%04x", 0xC0 | (text[++i] & 0x3F)), json += unit;
            else if (c < 32 || c > 126) std::snprintf(unit, sizeof unit, "\\u%04x", c), json += unit;
            else json += static_cast<char>(c);
        }
        return json + "\"";
    };
    std::vector<size_t> lengths;
    for (size_t n = 1; n <= 20; ++n) lengths.push_back(n);
    // Lengths on both sides of 128 and 256 are added to the 1 to 20 range.
    for (size_t n : {127, 128, 129, 130, 255, 256, 257, 300}) lengths.push_back(n);
    for (size_t length : lengths) {
        for (size_t at = 0; at < length; ++at) {
            std::string text(length, 'a');
            for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('A' + i % 26);
            for (int c = 0; c < 128; ++c) {
                // Above 20 bytes only every 17th byte, the quote, the backslash and 127 are tried
                // at each position.
                if (length > 20 && c % 17 != 0 && c != '"' && c != '\\' && c != 127) continue;
                text[at] = static_cast<char>(c);
                ASSERT_EQ(Quoted(text), expected_of(text)) << "length " << length << " at " << at << " byte " << c;
            }
            std::string cedilla = text;
            // The two-byte character lengthens the text by one, so it also ends a byte past the
            // usual length.
            cedilla.replace(at, 1, "\xc3\xa7");
            ASSERT_EQ(Quoted(cedilla), expected_of(cedilla)) << "length " << length << " at " << at;
        }
    }
}

// A long text is escaped a slice at a time: characters of two, three and
// four bytes and runs of stray continuation bytes placed across the places
// where it is cut read as in the whole text.
TEST(JsonWriter, EscapesLongTextsAcrossSlices) {
    struct Piece { std::string bytes; std::string json; };
    const Piece pieces[] = {
        {"\xc3\xa7", "\\u00e7"}, {"\xe2\x82\xac", "\\u20ac"}, {"\xf0\x9f\x98\x80", "\\ud83d\\ude00"},
        {"\x80\x80\x80\x80\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd"}, {"\xe2\x82", "\\ufffd\\ufffd"},
    };
    for (const Piece& piece : pieces) {
        for (size_t before = 4085; before <= 4100; ++before) {
            for (size_t copies : {1, 2}) {
                std::string text(before, 'a'), json = "\"" + std::string(before, 'a');
                for (size_t k = 0; k < copies; ++k) {
                    text += piece.bytes + std::string(4091, 'b');
                    json += piece.json + std::string(4091, 'b');
                }
                ASSERT_EQ(Quoted(text), json + "\"") << "before " << before << " piece " << piece.json;
            }
        }
    }
}

TEST(JsonWriter, WritesNumbersInGeneralForm) {
    // Numbers have 15 significant digits and use E form from 1E15 up and below 0.0001, with no
    // plus sign or leading zeros. -0 is written as 0.
    struct Case { double value; const char* text; } cases[] = {
        {0, "0"}, {-0.0, "0"}, {3, "3"}, {-7, "-7"}, {10.5, "10.5"}, {0.125, "0.125"}, {0.1, "0.1"},
        {12345678901, "12345678901"}, {-2.5, "-2.5"}, {1.0 / 3, "0.333333333333333"},
        {123456789012345, "123456789012345"}, {999999999999999, "999999999999999"},
        {1e15, "1E15"}, {1e20, "1E20"}, {-1e20, "-1E20"}, {1.5e-7, "1.5E-7"}, {0.00001, "1E-5"},
        {0.0001, "0.0001"}, {0.00012345, "0.00012345"}, {1.25e100, "1.25E100"}, {2.5e-300, "2.5E-300"},
        {123456789.123456789, "123456789.123457"}, {0.1 + 0.2, "0.3"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatJsonNumber(c.value), c.text) << c.text;
    // Infinity and NaN have no JSON form, so both are written as null.
    EXPECT_EQ(FormatJsonNumber(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(FormatJsonNumber(std::numeric_limits<double>::quiet_NaN()), "null");
}

TEST(JsonWriter, WritesMoneyExactly) {
    // Raw money is in ten-thousandths with trailing zeros dropped, and past 15 digits it rounds:
    // raw 1234567890123456 is 123456789012.3456, written as 123456789012.346.
    struct Case { int64_t raw; const char* text; } cases[] = {
        {0, "0"}, {105000, "10.5"}, {-1, "-0.0001"}, {1235, "0.1235"}, {30000, "3"}, {-123456, "-12.3456"},
        {123456789012345, "12345678901.2345"}, {999999999999999, "99999999999.9999"},
        {1234567890123456, "123456789012.346"}, {INT64_MAX, "922337203685478"},
        {INT64_MIN + 1, "-922337203685478"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatJsonMoney(Money::FromRaw(c.raw)), c.text) << c.text;
}

TEST(JsonWriter, WritesIntegersAndDateTimes) {
    std::string out;
    AppendJsonInt(out, INT64_MIN);
    EXPECT_EQ(out, "-9223372036854775808");
    // A negative day count takes the whole day first, then its fraction forward: -1.25 is
    // 1899-12-29 plus 06:00. Milliseconds round, so 45356.99999999999 reaches the next midnight.
    struct Case { DateTime value; const char* text; } cases[] = {
        {DateTime(), "1899-12-30T00:00:00.000"},
        {*DateTime::FromParts(2024, 3, 5), "2024-03-05T00:00:00.000"},
        {*DateTime::FromParts(2024, 3, 5, 14, 7, 9, 123), "2024-03-05T14:07:09.123"},
        {*DateTime::FromParts(1899, 12, 30, 23, 59, 59, 999), "1899-12-30T23:59:59.999"},
        {*DateTime::FromParts(1850, 1, 2, 6, 30), "1850-01-02T06:30:00.000"},
        {*DateTime::FromParts(9999, 12, 31), "9999-12-31T00:00:00.000"},
        {*DateTime::FromParts(1, 1, 1), "0001-01-01T00:00:00.000"},
        {DateTime(-1.25), "1899-12-29T06:00:00.000"},
        {DateTime(-0.5), "1899-12-30T12:00:00.000"},
        {DateTime(45356.99999999999), "2024-03-06T00:00:00.000"},  // rounds to the next midnight
    };
    for (const auto& c : cases) EXPECT_EQ(FormatJsonDateTime(c.value), c.text) << c.text;
    out.clear();
    AppendJsonDateTime(out, *DateTime::FromParts(2024, 3, 5));
    EXPECT_EQ(out, "\"2024-03-05T00:00:00.000\"");
}

TEST(JsonWriter, PlacesCommasBetweenMembersAndElements) {
    std::string out;
    JsonWriter w(out);
    // The writer adds commas itself, and Raw puts its text in unchanged.
    w.BeginObject()
        .Key("a").Int(1)
        .Key("b").BeginArray().EndArray()
        .Key("c").BeginArray().Int(1).Null().BeginObject().EndObject().BeginArray().Bool(true).Bool(false).EndArray().EndArray()
        .Key("d").BeginObject().Key("e").String("f").Key("g").Number(0.5).EndObject()
        .Key("h").Raw("[1,2]")
        .Key("i").Money(Money::FromRaw(25000))
        .EndObject();
    EXPECT_EQ(out, R"({"a":1,"b":[],"c":[1,null,{},[true,false]],"d":{"e":"f","g":0.5},"h":[1,2],"i":2.5})");
}

TEST(JsonStatus, WritesBothFormsAndTheSingleValue) {
    // JsonResultMessage writes an integer "success", JsonResultMessage2 writes a boolean one, and
    // both escape the message.
    EXPECT_EQ(JsonResultMessage(3, "x"), R"({"success":3,"message":"x"})");
    EXPECT_EQ(JsonResultMessage(-1, "Sess\xc3\xa3o expirada"), R"({"success":-1,"message":"Sess\u00e3o expirada"})");
    EXPECT_EQ(JsonResultMessage(0, ""), R"({"success":0,"message":""})");
    EXPECT_EQ(JsonResultMessage2(false, "x"), R"({"success":false,"message":"x"})");
    EXPECT_EQ(JsonResultMessage2(true, "ok \"1\""), R"({"success":true,"message":"ok \"1\""})");
    EXPECT_EQ(JsonSingleValue("error", "Nenhum dado retornado"), R"({"error":"Nenhum dado retornado"})");
    // JsonSingleValue escapes the key as well as the value.
    EXPECT_EQ(JsonSingleValue("a\tb", "\xe2\x82\xac"), R"({"a\tb":"\u20ac"})");
}

TEST(JsonValue, KeepsInsertionOrderAndReplacesInPlace) {
    JsonValue v = JsonValue::Object();
    v["success"] = 1;
    v["message"] = "first";
    v["data"]["x"] = JsonValue::Raw("[]");
    // Assigning to an existing member replaces its value where it stands, so "message" stays
    // second.
    v["message"] = "second";
    v["flag"] = true;
    v["price"] = Money::FromRaw(105000);
    v["ratio"] = 0.25;
    v["when"] = *DateTime::FromParts(2024, 3, 5, 1, 2, 3, 4);
    v["none"];  // reading a missing member creates it
    JsonValue list;
    // Append on a default value makes it an array.
    list.Append(1);
    list.Append("two");
    list.Append(JsonValue::Object());
    v["list"] = list;
    EXPECT_EQ(v.Text(),
              R"({"success":1,"message":"second","data":{"x":[]},"flag":true,"price":10.5,"ratio":0.25,)"
              R"("when":"2024-03-05T01:02:03.004","none":null,"list":[1,"two",{}]})");
    EXPECT_TRUE(v.Has("none"));
    EXPECT_EQ(v.Find("absent"), nullptr);
    EXPECT_TRUE(v.Remove("none"));
    EXPECT_FALSE(v.Has("none"));
    // Eight members are left after removing "none".
    EXPECT_EQ(v.Size(), 8u);
    JsonValue copy = v;
    // The copy is deep, so changing it leaves v as it was.
    copy["success"] = 0;
    EXPECT_EQ(v["success"].AsInt(), 1);
    EXPECT_EQ(copy["list"][1].AsString(), "two");
    EXPECT_EQ(JsonValue().Text(), "null");
    EXPECT_EQ(JsonValue::Object().Text(), "{}");
    EXPECT_EQ(JsonValue::Array().Text(), "[]");
}

}  // namespace
}  // namespace zelto
