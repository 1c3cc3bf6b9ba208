// Deep JSON: posted texts nested past the bound are refused as text that is
// not JSON, and the walks over values (writer, copy, destructor) hold at any
// depth. The walks run on a thread with a small stack, so that one whose
// stack use grows with depth fails here whatever the platform's default.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "data/json/envelope.h"
#include "data/json/json_reader.h"
#include "data/json/json_value.h"
#include "tests/support/small_stack.h"

namespace zelto {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kSmallStack = 1u << 20;
constexpr size_t kDeep = 100000;

void RunOnSmallStack(const std::function<void()>& body) { test::RunOnSmallStack(kSmallStack, body); }

std::string Repeat(std::string_view piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

std::string NestedArrays(size_t depth) { return Repeat("[", depth) + Repeat("]", depth); }
std::string NestedObjects(size_t depth) { return Repeat(R"({"a":)", depth) + "1" + Repeat("}", depth); }

TEST(JsonDepth, ParseRefusesNestingPastTheBound) {
    const std::string deep_inside = R"({"numeromesa":)" + NestedArrays(kMaxJsonDepth) + "}";
    struct Case { std::string name; std::string text; bool accepted; } cases[] = {
        {"arrays at the bound", NestedArrays(kMaxJsonDepth), true},
        {"arrays one past", NestedArrays(kMaxJsonDepth + 1), false},
        {"objects at the bound", NestedObjects(kMaxJsonDepth), true},
        {"objects one past", NestedObjects(kMaxJsonDepth + 1), false},
        {"mixed one past", Repeat(R"([{"a":)", kMaxJsonDepth / 2) + "[1]" + Repeat("}]", kMaxJsonDepth / 2), false},
        {"member one past the bound", deep_inside, false},
        {"siblings each at the bound", "[" + NestedArrays(kMaxJsonDepth - 1) + "," + NestedArrays(kMaxJsonDepth - 1) + "]",
         true},
        {"a hundred thousand", R"({"numeromesa":)" + NestedArrays(kDeep) + "}", false},
        {"brackets inside a string", R"({"a":")" + Repeat("[{", 2 * kMaxJsonDepth) + R"("})", true},
        {"brackets after an escaped quote", R"(["\")" + Repeat("[", 2 * kMaxJsonDepth) + R"("])", true},
        {"an escaped backslash ends its string", R"(["\\",)" + NestedArrays(kMaxJsonDepth) + "]", false},
        {"with the vertical-tab escape", R"(["\v",)" + NestedArrays(kMaxJsonDepth) + "]", false},
    };
    for (const auto& c : cases) {
        if (c.accepted) {
            EXPECT_NO_THROW(ParseJson(c.text)) << c.name;
        } else {
            EXPECT_THROW(ParseJson(c.text), nlohmann::json::parse_error) << c.name;
        }
    }
}

TEST(JsonDepth, RefusalSaysWhere) {
    const std::string text = "  " + NestedArrays(kMaxJsonDepth + 1);
    try {
        ParseJson(text);
        FAIL() << "accepted";
    } catch (const nlohmann::json::parse_error& e) {
        // The byte of the bracket that opens the level past the bound, counted from 1.
        EXPECT_EQ(e.byte, 2 + kMaxJsonDepth + 1);
        EXPECT_NE(std::string(e.what()).find("nesting deeper than 512 levels"), std::string::npos) << e.what();
    }
}

TEST(JsonDepth, EnvelopeReadersRefuseDeepRecords) {
    const std::string deep = R"({"data":{"n":[{"a":)" + NestedArrays(kDeep) + "}]}}";
    const std::string record = R"({"data":{"n":{"a":)" + NestedArrays(kDeep) + "}}}";
    DataSet ds;
    ds.AddField("a", FieldKind::kMemo);
    ds.CreateDataSet();
    EXPECT_THROW(JsonToDataSet(deep, "n", ds, false), nlohmann::json::parse_error);
    EXPECT_THROW(JsonRecordToDataSet(record, "n", ds, false), nlohmann::json::parse_error);
    EXPECT_EQ(ds.RecordCount(), 0u);
    // At the bound the value is kept as its text.
    JsonToDataSet(R"({"data":{"n":[{"a":)" + NestedArrays(kMaxJsonDepth - 4) + "}]}}", "n", ds, false);
    ds.First();
    EXPECT_EQ(ds["a"].AsString(), NestedArrays(kMaxJsonDepth - 4));
}

// A value nested `depth` levels, built in code: the parser refuses one this deep.
Json DeepParsedValue(size_t depth, bool objects) {
    Json root = objects ? Json::object() : Json::array();
    Json* inner = &root;
    for (size_t i = 1; i < depth; ++i) {
        if (objects) inner = &((*inner)["a"] = Json::object());
        else inner = &inner->emplace_back(Json::array());
    }
    return root;
}

TEST(JsonDepth, WriterTakesParsedValuesOfAnyDepth) {
    RunOnSmallStack([] {
        const Json arrays = DeepParsedValue(kDeep, false);
        EXPECT_EQ(JsonText(arrays), NestedArrays(kDeep));
        EXPECT_EQ(JsonAsText(arrays), NestedArrays(kDeep));
        const Json objects = DeepParsedValue(kDeep, true);
        EXPECT_EQ(JsonText(objects), Repeat(R"({"a":)", kDeep - 1) + "{}" + Repeat("}", kDeep - 1));
    });
}

TEST(JsonDepth, BuiltValuesOfAnyDepthCopyWriteAndFree) {
    RunOnSmallStack([] {
        // Arrays, each holding a leaf beside the next level; objects through operator[].
        JsonValue arrays = JsonValue::Array();
        JsonValue* inner = &arrays;
        for (size_t i = 1; i < kDeep; ++i) {
            inner->Append(static_cast<int>(i));
            inner = &inner->Append(JsonValue::Array());
        }
        JsonValue objects = JsonValue::Object();
        JsonValue* member = &objects;
        for (size_t i = 0; i < kDeep; ++i) member = &(*member)["a"];
        *member = "end";

        std::string arrays_text = "[";
        for (size_t i = 1; i < kDeep; ++i) arrays_text += std::to_string(i) + ",[";
        arrays_text += Repeat("]", kDeep);
        const std::string objects_text = Repeat(R"({"a":)", kDeep) + R"("end")" + Repeat("}", kDeep);

        EXPECT_EQ(arrays.Text(), arrays_text);
        EXPECT_EQ(objects.Text(), objects_text);
        JsonValue copy = arrays;
        EXPECT_EQ(copy.Text(), arrays_text);
        copy = objects;
        EXPECT_EQ(copy.Text(), objects_text);
        // The copy is its own: changing it leaves the original as it was.
        copy["a"] = 1;
        EXPECT_EQ(copy.Text(), R"({"a":1})");
        EXPECT_EQ(objects.Text(), objects_text);
    });
}

}  // namespace
}  // namespace zelto
