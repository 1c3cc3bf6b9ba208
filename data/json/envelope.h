// The dataset envelope: how nearly every data reply of the service carries one
// or more datasets, and how posted records come back into datasets.
//
//   {"success":1,"title":"...","metadata":{"produto":[{"name":"codigo","type":"string","size":20}]},
//    "data":{"produto":[{"codigo":"001"}]}}
//
// Members come in that order; "success" (with "message" "Nenhum dado encontrado"
// when there are no rows), "title", "metadata" and "data" each appear only when
// asked for or when there is something to put in them. Row objects hold one
// member per field in field order, binary fields left out. The point-of-sale
// programs and the apps read these texts, so the forms are fixed to the byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/dataset/dataset.h"
#include "data/json/json_value.h"

namespace zelto {

// The message of an envelope with status asked and no rows.
inline constexpr std::string_view kNoDataMessage = "Nenhum dado encontrado";

// The envelope of one dataset as a JSON value, to which further datasets or
// members may be added. Rows go under `name`, or under "records" when the name
// is empty (the metadata keeps the empty name). With `nulls_as_null` off a null
// is written as its kind's empty value (0, "", 1899-12-30T00:00:00.000). The
// dataset is left after its last row.
JsonValue DataSetToJson(DataSet& dataset, std::string_view name, bool with_status, std::string_view title,
                        bool nulls_as_null, bool with_metadata);
// The same envelope as compact JSON text, written straight into the text: the
// form nearly every controller answers.
std::string DataSetToJsonText(DataSet& dataset, std::string_view name, bool with_status, std::string_view title,
                              bool nulls_as_null, bool with_metadata);

// The envelope of DataSetToJsonText in pieces, for a writer that has its
// rows a batch at a time (data/json/envelope_spool.h): the head (from "{" to
// "data":{"<name>": when there are rows, the fields' metadata from
// `fields`), then the row objects of each batch (a comma before each but the
// very first), then "[" ... "]}" around the rows and the closing "}".
void AppendEnvelopeHead(std::string& out, const DataSet& fields, std::string_view name, bool with_status,
                        std::string_view title, bool with_metadata, bool has_rows);
void AppendEnvelopeRows(std::string& out, DataSet& dataset, bool nulls_as_null, bool first);
// Writes row objects of one dataset exactly as the envelopes above do (one
// member per field in field order, binary fields left out), for a reply that
// lays out an envelope's rows itself and writes them straight into its text.
// Valid while the dataset keeps its fields.
class EnvelopeRowWriter {
public:
    EnvelopeRowWriter(const DataSet& dataset, bool nulls_as_null);

    // Where the own values of the row written last sit in the text the rows
    // go into. Given to the next row, a value equal to the last row's is
    // copied from there rather than written again: the lines of an order
    // share its id, number and totals, the open orders their date. The text
    // may only grow between the rows.
    struct Repeats {
        uint32_t row = UINT32_MAX;  // none yet
        std::vector<std::pair<size_t, size_t>> values;  // per field: start and length, length 0 for none
    };

    // Appends the object of the row with id `row` ("{...}").
    void AppendRow(std::string& out, uint32_t row) const { AppendRowWith(out, row, {}); }
    // The same, with the members whose `given[field]` is not empty written as
    // that JSON text instead of the row's own value (`given` empty or one
    // entry per field); with `repeats`, the rows written before into `out`.
    void AppendRowWith(std::string& out, uint32_t row, std::span<const std::string_view> given,
                       Repeats* repeats = nullptr) const;
    // The same, with members whose value `value(field, out)` writes itself
    // (returning true); for the others it returns false and the row's own
    // value is written.
    template <class Value>
    void AppendRow(std::string& out, uint32_t row, Value&& value) const {
        // Each key is kept with the comma before it; the first member's comma
        // becomes the opening brace.
        bool first = true;
        for (size_t f = 0; f < forms_.size(); ++f) {
            if (forms_[f] == kLeftOut) continue;
            const size_t length = key_spans_[f].second;
            out.append(keys_.data() + key_spans_[f].first, length);
            if (first) {
                out[out.size() - length] = '{';
                first = false;
            }
            if (!value(f, out)) AppendValue(out, row, f);
        }
        if (first) out.push_back('{');
        out.push_back('}');
    }
    // An object whose every member `value(field, out)` writes.
    template <class Value>
    void AppendComposedRow(std::string& out, Value&& value) const {
        AppendRow(out, 0, [&value](size_t f, std::string& text) {
            value(f, text);
            return true;
        });
    }
    // What a null of the field writes: "" for a memo, else null or the kind's
    // empty value, as the writer was told.
    std::string_view NullValueText(size_t field) const;
    void AppendNullValue(std::string& out, size_t field) const { out.append(NullValueText(field)); }

private:
    static constexpr uint8_t kLeftOut = 0;
    static constexpr size_t kKeyCopy = 32;
    void AppendValue(std::string& out, uint32_t row, size_t field) const;

    const DataSet& dataset_;
    bool nulls_as_null_;
    std::vector<uint8_t> forms_;  // how each field's value is written
    std::string keys_;  // each field's key, escaped once for every row (,"name":), then kKeyCopy spare bytes
    std::vector<std::pair<size_t, size_t>> key_spans_;
};

// Adds the dataset to the envelope: metadata.<name> (its field descriptions,
// or [] without metadata) and data.<name> (its rows with nulls as null, or []
// when it has none). An envelope made only of added datasets has no "success".
JsonValue& AddDataSetToJson(JsonValue& envelope, DataSet& dataset, std::string_view name, bool with_metadata);
// The same into a new empty envelope.
JsonValue AddDataSetToJson(DataSet& dataset, std::string_view name, bool with_metadata);

// Appends the rows of data.<name> of a posted envelope to the dataset. With
// `create_fields` the dataset is first rebuilt empty with the fields that
// metadata.<name> describes. Raises what ParseJson raises for text it refuses
// (nlohmann::json::parse_error for text that is not JSON or nests too deep)
// and DataSetError for a value a field cannot take; rows posted before a
// failure stay, the failing row is dropped.
void JsonToDataSet(std::string_view text, std::string_view name, DataSet& dataset, bool create_fields);
// Appends one row taken from the object data.<name>.
void JsonRecordToDataSet(std::string_view text, std::string_view name, DataSet& dataset, bool create_fields);
// The same from an envelope already parsed (ParseJson): a request whose body
// feeds several datasets parses it once and hands every reader the same tree.
void ParsedJsonToDataSet(const nlohmann::ordered_json& envelope, std::string_view name, DataSet& dataset,
                         bool create_fields);
void ParsedJsonRecordToDataSet(const nlohmann::ordered_json& envelope, std::string_view name, DataSet& dataset,
                               bool create_fields);

// A dataset that one reading of a posted envelope fills from data.<name>:
// rows as JsonToDataSet appends them, or with `record` one row as
// JsonRecordToDataSet appends it. The names differ from target to target.
struct EnvelopeTarget {
    std::string_view name;
    DataSet* dataset = nullptr;
    bool record = false;
};
// Fills the targets (their fields already made) from one pass over the text,
// without building its tree: the rows and the refusals of the tree readers
// above called in target order on ParseJson(text), at a fraction of their time
// and memory. The reader of large posted bodies.
void ReadEnvelopeDataSets(std::string_view text, std::span<const EnvelopeTarget> targets);

// "blob", "memo", "int", "float", "datetime" or "string".
const char* FieldTypeName(FieldKind kind);
inline const char* FieldTypeName(const FieldDef& field) { return FieldTypeName(field.kind); }
inline const char* FieldTypeName(const Field& field) { return FieldTypeName(field.Kind()); }
// The kind of field to create for a type name: "int" a 32-bit integer, "float"
// money (four decimals), "datetime" a date-time, "memo" and "blob" large
// objects, "string" and any other name a text.
FieldKind FieldTypeFromName(std::string_view type_name);

}  // namespace zelto
