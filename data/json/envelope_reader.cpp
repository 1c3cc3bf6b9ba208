// Posted envelopes back into datasets: the readers of data/json/envelope.h.
#include <nlohmann/json.hpp>

#include "data/json/envelope.h"
#include "data/json/json_reader.h"

namespace zelto {

namespace {

using Json = nlohmann::ordered_json;

// Rebuilds the dataset empty with the fields that metadata.<name> describes.
void CreateFieldsFromMetadata(const Json& root, std::string_view name, DataSet& ds) {
    ds.Close();
    ds.ClearFields();
    const Json& metadata = JsonMember(JsonMember(root, "metadata"), name);
    if (metadata.is_array()) {
        for (const Json& element : metadata) {
            std::string type = JsonMemberText(element, "type");
            FieldKind kind = FieldTypeFromName(type);
            // Only "string" fields take their length from "size".
            int size = type == "string" ? static_cast<int>(JsonMemberInt(element, "size")) : 0;
            ds.AddField(JsonMemberText(element, "name"), kind, size < 0 ? 0 : size);
        }
    }
    ds.CreateDataSet();
}

void SetFieldFromJson(Field field, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded: field.SetNull(); break;
        case Json::value_t::string: field.SetString(value.get_ref<const std::string&>()); break;
        case Json::value_t::boolean: field.SetBoolean(value.get<bool>()); break;
        case Json::value_t::number_integer: field.SetInt(value.get<int64_t>()); break;
        case Json::value_t::number_unsigned: {
            uint64_t u = value.get<uint64_t>();
            if (u <= static_cast<uint64_t>(INT64_MAX)) field.SetInt(static_cast<int64_t>(u));
            else field.SetFloat(static_cast<double>(u));
            break;
        }
        case Json::value_t::number_float: field.SetFloat(value.get<double>()); break;
        default: field.SetString(JsonText(value)); break;  // objects and arrays as their text
    }
}

// Appends one row holding the members of `record` that name a field of the
// dataset; other members are ignored and fields without a member stay null.
// A value a field cannot take drops the row and raises.
void AppendRecord(DataSet& ds, const Json& record) {
    ds.Append();
    try {
        if (record.is_object()) {
            for (size_t f = 0; f < ds.FieldCount(); ++f) {
                auto it = record.find(ds.FieldDefAt(f).name);
                if (it != record.end()) SetFieldFromJson(ds.FieldAt(f), *it);
            }
        }
        ds.Post();
    } catch (...) {
        ds.Cancel();
        throw;
    }
}

}  // namespace

void ParsedJsonToDataSet(const Json& root, std::string_view name, DataSet& ds, bool create_fields) {
    if (create_fields) CreateFieldsFromMetadata(root, name, ds);
    const Json& rows = JsonMember(JsonMember(root, "data"), name);
    if (!rows.is_array()) return;
    // The apps post [{}] for "no rows".
    if (rows.size() == 1 && rows[0].is_object() && rows[0].empty()) return;
    for (const Json& record : rows) AppendRecord(ds, record);
}

void ParsedJsonRecordToDataSet(const Json& root, std::string_view name, DataSet& ds, bool create_fields) {
    if (create_fields) CreateFieldsFromMetadata(root, name, ds);
    AppendRecord(ds, JsonMember(JsonMember(root, "data"), name));
}

// Fields made from the metadata need the tree (the metadata may come after
// the rows); into fields that exist the text is read in one pass.
void JsonToDataSet(std::string_view text, std::string_view name, DataSet& ds, bool create_fields) {
    if (create_fields) return ParsedJsonToDataSet(ParseJson(text), name, ds, true);
    const EnvelopeTarget target{name, &ds, false};
    ReadEnvelopeDataSets(text, {&target, 1});
}

void JsonRecordToDataSet(std::string_view text, std::string_view name, DataSet& ds, bool create_fields) {
    if (create_fields) return ParsedJsonRecordToDataSet(ParseJson(text), name, ds, true);
    const EnvelopeTarget target{name, &ds, true};
    ReadEnvelopeDataSets(text, {&target, 1});
}

}  // namespace zelto
