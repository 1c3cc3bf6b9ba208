// libFuzzer target for the JSON reader: the input is a posted body. Reading it
// must end either in a value or in one of nlohmann-json's exceptions
// (DataSetError for a value a field cannot take); a value that was read nests
// no deeper than the bound, and what our writer makes of it reads back and
// writes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/envelope.h"
#include "data/json_reader.h"

namespace {

using Json = nlohmann::ordered_json;
using zelto::DataSet;
using zelto::DataSetError;
using zelto::FieldKind;

size_t Depth(const Json& root) {
    size_t deepest = 0;
    std::vector<std::pair<const Json*, size_t>> open{{&root, 0}};
    while (!open.empty()) {
        auto [value, depth] = open.back();
        open.pop_back();
        if (!value->is_structured()) continue;
        if (depth + 1 > deepest) deepest = depth + 1;
        for (const Json& child : *value) open.push_back({&child, depth + 1});
    }
    return deepest;
}

// The reads a route makes of a body: each member as text, integer, number and flag.
void ReadMembers(const Json& object) {
    if (!object.is_object()) return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        (void)zelto::JsonMemberText(object, it.key());
        (void)zelto::JsonMemberInt(object, it.key());
        (void)zelto::JsonMemberNumber(object, it.key());
        (void)zelto::JsonMemberBool(object, it.key());
    }
    (void)zelto::JsonMemberText(object, "ausente");
}

void ReadAsABody(std::string_view text) {
    Json value;
    try {
        value = zelto::ParseJson(text);
    } catch (const nlohmann::json::exception&) {
        return;
    }
    if (Depth(value) > zelto::kMaxJsonDepth) std::abort();
    ReadMembers(value);
    if (value.is_array())
        for (const Json& element : value) ReadMembers(element);
    (void)zelto::JsonAsInt(value);
    (void)zelto::JsonAsNumber(value);
    (void)zelto::JsonAsBool(value);
    (void)zelto::JsonAsText(value);
    const std::string written = zelto::JsonText(value);
    // Our own text is JSON to our reader and a fixed point of the writer.
    if (zelto::JsonText(zelto::ParseJson(written)) != written) std::abort();
}

// The posted-envelope readers, with the fields the metadata describes and
// with fields of every kind a dataset already has.
void ReadAsAnEnvelope(std::string_view text) {
    auto read = [](auto&& step) {
        try {
            step();
        } catch (const nlohmann::json::exception&) {
        } catch (const DataSetError&) {
        }
    };
    DataSet described;
    read([&] { zelto::JsonToDataSet(text, "n", described, true); });
    DataSet record;
    read([&] { zelto::JsonRecordToDataSet(text, "n", record, true); });
    DataSet fixed;
    fixed.AddField("i", FieldKind::kInt32);
    fixed.AddField("l", FieldKind::kInt64);
    fixed.AddField("m", FieldKind::kMoney);
    fixed.AddField("f", FieldKind::kFloat);
    fixed.AddField("d", FieldKind::kDateTime);
    fixed.AddField("t", FieldKind::kText, 10);
    fixed.AddField("o", FieldKind::kMemo);
    fixed.AddField("b", FieldKind::kBoolean);
    fixed.CreateDataSet();
    read([&] { zelto::JsonToDataSet(text, "n", fixed, false); });
    read([&] { zelto::JsonRecordToDataSet(text, "n", fixed, false); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadAsABody(text);
    ReadAsAnEnvelope(text);
    return 0;
}
