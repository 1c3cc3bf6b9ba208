// libFuzzer target for the JSON reader: the input is a posted body. Reading it
// must end either in a value or in one of nlohmann-json's exceptions
// (DataSetError for a value a field cannot take); a value that was read nests
// no deeper than the bound, and what our writer makes of it reads back and
// writes the same. The one-pass envelope reader gives the tree readers' rows
// and refusals.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/json/envelope.h"
#include "data/json/json_reader.h"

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

void AddFieldsOfEveryKind(DataSet& ds) {
    ds.AddField("i", FieldKind::kInt32);
    ds.AddField("l", FieldKind::kInt64);
    ds.AddField("m", FieldKind::kMoney);
    ds.AddField("f", FieldKind::kFloat);
    ds.AddField("d", FieldKind::kDateTime);
    ds.AddField("t", FieldKind::kText, 10);
    ds.AddField("o", FieldKind::kMemo);
    ds.AddField("b", FieldKind::kBoolean);
    ds.CreateDataSet();
}

std::string Rows(DataSet& ds) {
    std::string rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        for (size_t f = 0; f < ds.FieldCount(); ++f) {
            zelto::Field field = ds.FieldAt(f);
            rows += field.IsNull() ? "<null>" : field.AsString();
            rows += '|';
        }
        rows += '\n';
    }
    return rows;
}

// The rows of a record ("r") and of a list ("n") and the refusal, read by
// `read` into datasets of every kind of field.
template <class Read>
std::string Outcome(Read&& read) {
    DataSet record, rows;
    AddFieldsOfEveryKind(record);
    AddFieldsOfEveryKind(rows);
    std::string outcome;
    try {
        read(record, rows);
    } catch (const nlohmann::json::exception& e) {
        outcome = e.what();
    } catch (const DataSetError& e) {
        outcome = e.what();
    }
    return outcome + "\n" + Rows(record) + "\n" + Rows(rows);
}

// The one-pass reader of large bodies reads what the tree readers read.
void CompareReaders(std::string_view text) {
    const std::string tree = Outcome([&](DataSet& record, DataSet& rows) {
        const Json parsed = zelto::ParseJson(text);
        zelto::ParsedJsonRecordToDataSet(parsed, "r", record, false);
        zelto::ParsedJsonToDataSet(parsed, "n", rows, false);
    });
    const std::string pass = Outcome([&](DataSet& record, DataSet& rows) {
        const zelto::EnvelopeTarget targets[] = {{"r", &record, true}, {"n", &rows, false}};
        zelto::ReadEnvelopeDataSets(text, targets);
    });
    if (tree != pass) std::abort();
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
    AddFieldsOfEveryKind(fixed);
    read([&] { zelto::JsonToDataSet(text, "n", fixed, false); });
    read([&] { zelto::JsonRecordToDataSet(text, "n", fixed, false); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadAsABody(text);
    ReadAsAnEnvelope(text);
    CompareReaders(text);
    return 0;
}
