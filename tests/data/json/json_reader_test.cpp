/*
 * Tests the JSON reader: the member accessors that read missing or mistyped members as empty or
 * zero, parsing that accepts the writer's own escapes and keeps member order, and a round trip of
 * almost every Unicode character through the writer and back.
 */
#include "data/json/json_reader.h"

#include <gtest/gtest.h>

#include "util/text.h"

namespace zelto {
namespace {

// "0012" reads as 12 but as the flag false, 10.5 truncates to 10, and null reads like an absent
// member.
TEST(JsonReader, MissingMembersReadAsEmpty) {
    auto body = ParseJson(R"({"nome":"Ana","idade":42,"saldo":10.5,"ativo":true,"codigo":"0012","nada":null,)"
                          R"("lista":[1,"a"],"obj":{"b":"\u00e7"}})");
    struct Case { const char* key; const char* text; int64_t integer; double number; bool flag; } cases[] = {
        {"nome", "Ana", 0, 0, false},
        {"idade", "42", 42, 42, true},
        {"saldo", "10.5", 10, 10.5, true},
        {"ativo", "true", 1, 1, true},
        {"codigo", "0012", 12, 12, false},
        {"nada", "", 0, 0, false},
        {"ausente", "", 0, 0, false},
        {"lista", "[1,\"a\"]", 0, 0, false},
        {"obj", "{\"b\":\"\\u00e7\"}", 0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonMemberText(body, c.key), c.text) << c.key;
        EXPECT_EQ(JsonMemberInt(body, c.key), c.integer) << c.key;
        EXPECT_EQ(JsonMemberNumber(body, c.key), c.number) << c.key;
        EXPECT_EQ(JsonMemberBool(body, c.key), c.flag) << c.key;
    }
    // A body that is not an object gives "" for any key.
    EXPECT_EQ(JsonMemberText(ParseJson("[1]"), "x"), "");
    EXPECT_TRUE(JsonMember(body, "ausente").is_null());
}

TEST(JsonReader, ReadsBackWhatTheWriterWrites) {
    // The writer's "\v" is not strict JSON; our reader takes it all the same,
    // also next to an escaped backslash.
    auto v = ParseJson(R"({"a":"x\vy","b":"\\v","c":"\\\v","k\v":1})");
    EXPECT_EQ(JsonMemberText(v, "a"), "x\vy");
    EXPECT_EQ(JsonMemberText(v, "b"), "\\v");
    EXPECT_EQ(JsonMemberText(v, "c"), "\\\v");
    // Keys may hold the \v escape as well.
    EXPECT_EQ(JsonMemberInt(v, "k\v"), 1);
    EXPECT_EQ(JsonText(v), R"({"a":"x\vy","b":"\\v","c":"\\\v","k\v":1})");
    // Member order is kept and the text forms are ours.
    auto w = ParseJson(R"({"z":1,"a":[1e20,0.1,-3,18446744073709551615],"m":"\ud83d\ude00"})");
    // 1e20 is written back as 1E20, the largest uint64 stays exact, and the surrogate pair stays
    // escaped.
    EXPECT_EQ(JsonText(w), R"({"z":1,"a":[1E20,0.1,-3,18446744073709551615],"m":"\ud83d\ude00"})");
}

TEST(JsonReader, EveryCharacterSurvivesTheWriterAndTheReader) {
    std::string all;
    // Every code point below 0x800 is tried, then one in seven; surrogates are skipped because
    // they cannot be encoded alone.
    for (char32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x800 ? 1 : 7)) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        AppendUtf8(all, cp);
    }
    std::string text;
    AppendJsonString(text, all);
    for (char c : text) ASSERT_TRUE(c >= 32 && c <= 126) << "not pure ASCII";
    EXPECT_EQ(ParseJson(text).get<std::string>(), all);
}

TEST(JsonReader, RaisesOnTextThatIsNotJson) {
    // Empty text, an unclosed object, a missing value, a bare word and trailing text each throw
    // parse_error.
    for (const char* bad : {"", "{", "{\"a\":}", "nope", "{\"a\":1}x"})
        EXPECT_THROW(ParseJson(bad), nlohmann::json::parse_error) << bad;
}

}  // namespace
}  // namespace zelto
