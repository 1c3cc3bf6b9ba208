#include "data/json/envelope.h"

#include <cmath>
#include <cstring>

#include "data/json/json_writer.h"
#include "util/copy_bytes.h"

namespace zelto {

namespace {

constexpr std::string_view kDefaultRowsName = "records";

// How a field's value appears in a row object.
enum class RowForm : uint8_t {
    kLeftOut = 0, kMemo, kInt, kInt64, kMoney, kFixedFloat, kDouble, kExactDecimal, kDateTime, kText, kBoolean
};

RowForm RowFormOf(const FieldDef& def) {
    switch (def.kind) {
        case FieldKind::kBlob: return RowForm::kLeftOut;
        case FieldKind::kMemo: return RowForm::kMemo;
        case FieldKind::kInt8:
        case FieldKind::kInt16:
        case FieldKind::kInt32:
        case FieldKind::kAutoInc: return RowForm::kInt;
        case FieldKind::kInt64: return RowForm::kInt64;
        case FieldKind::kMoney: return RowForm::kMoney;
        // Decimals go through a double. Those of up to four places and 14
        // integer digits are held exactly as fixed point, whose text is the
        // same as the double's and much cheaper to write.
        case FieldKind::kDecimal:
            return def.precision == 0 || (def.scale <= 4 && def.precision - def.scale <= 14) ? RowForm::kExactDecimal
                                                                                             : RowForm::kDouble;
        case FieldKind::kFloat: return RowForm::kFixedFloat;
        case FieldKind::kDate:
        case FieldKind::kTime:
        case FieldKind::kDateTime:
        case FieldKind::kTimeStamp: return RowForm::kDateTime;
        case FieldKind::kText: return RowForm::kText;
        case FieldKind::kBoolean: return RowForm::kBoolean;  // "True" or "False"
    }
    return RowForm::kText;
}

// Floating-point and 64-bit values are rounded to four decimals, as the
// fixed-point type holds them; beyond its range they are written as they are.
constexpr double kFixedPointLimit = 9.2e14;

// The JSON text of a null in each form, with nulls as null or as the kind's
// empty value.
std::string_view NullText(RowForm form, bool nulls_as_null) {
    static const std::string kEmptyDateTime = [] {
        std::string text;
        AppendJsonDateTime(text, DateTime());
        return text;
    }();
    if (form == RowForm::kMemo) return "\"\"";
    if (nulls_as_null) return "null";
    switch (form) {
        case RowForm::kDateTime: return kEmptyDateTime;
        case RowForm::kText:
        case RowForm::kBoolean: return "\"\"";
        default: return "0";
    }
}

// A text longer than this is appended by AppendJsonString, a slice at a
// time, rather than given room for six characters a byte at once.
constexpr size_t kLongText = 4096;

// Writes at the end of a text through a pointer: the text is lengthened ahead
// of the writing, a block at a time (the bytes past what was written are
// never sent), and cut back to what was written when done. A row costs two
// changes of the text's length rather than a few appends per member.
class TextTail {
public:
    explicit TextTail(std::string& out) : out_(out), used_(out.size()) {}
    ~TextTail() { out_.resize(used_); }
    TextTail(const TextTail&) = delete;
    TextTail& operator=(const TextTail&) = delete;

    // Room for at least `n` bytes at the end of what was written.
    char* Room(size_t n) {
        if (out_.size() - used_ < n) out_.resize(used_ + (n > kBlock ? n : kBlock));
        return out_.data() + used_;
    }
    void Wrote(const char* end) { used_ = static_cast<size_t>(end - out_.data()); }
    // What was written so far: the text's length once cut.
    size_t Used() const { return used_; }
    const char* Data() const { return out_.data(); }
    // The text cut to what was written, to append to directly; Resume after.
    std::string& Text() {
        out_.resize(used_);
        return out_;
    }
    void Resume() { used_ = out_.size(); }

private:
    static constexpr size_t kBlock = 1024;
    std::string& out_;
    size_t used_;
};

// Writes the value of field `f` of the row (its key written before it), or
// for a long text appends it to the text itself.
void WriteOwnValue(TextTail& tail, const DataSet& ds, uint32_t row, size_t f, RowForm form, bool nulls_as_null) {
    std::string_view text;
    if (form == RowForm::kMemo) {
        text = ds.CellTextView(row, f);  // also when null: ""
    } else if (ds.CellIsNull(row, f)) {
        const std::string_view null = NullText(form, nulls_as_null);
        char* at = tail.Room(null.size());
        std::memcpy(at, null.data(), null.size());
        tail.Wrote(at + null.size());
        return;
    } else if (form == RowForm::kText) {
        text = ds.CellTextView(row, f);
    } else if (form == RowForm::kBoolean) {
        text = ds.CellAsBoolean(row, f) ? "True" : "False";
    } else {
        char* at = tail.Room(kJsonScalarRoom);
        switch (form) {
            case RowForm::kInt: at = WriteJsonInt(at, ds.CellAsInt(row, f)); break;
            case RowForm::kInt64: {
                int64_t v = ds.CellAsInt(row, f);
                if (v > -1000000000000000 && v < 1000000000000000) at = WriteJsonInt(at, v);
                else at = WriteJsonNumber(at, static_cast<double>(v));
                break;
            }
            case RowForm::kMoney:
            case RowForm::kExactDecimal: at = WriteJsonMoney(at, ds.CellAsMoney(row, f)); break;
            case RowForm::kFixedFloat: {
                double v = ds.CellAsFloat(row, f);
                if (std::fabs(v) < kFixedPointLimit) at = WriteJsonMoney(at, Money::FromDouble(v));
                else at = WriteJsonNumber(at, v);
                break;
            }
            case RowForm::kDouble: at = WriteJsonNumber(at, ds.CellAsFloat(row, f)); break;
            case RowForm::kDateTime: at = WriteJsonDateTime(at, ds.CellAsDateTime(row, f)); break;
            case RowForm::kLeftOut:
            case RowForm::kMemo:
            case RowForm::kText:
            case RowForm::kBoolean: break;
        }
        tail.Wrote(at);
        return;
    }
    if (text.size() > kLongText) {
        AppendJsonString(tail.Text(), text);
        tail.Resume();
        return;
    }
    char* at = tail.Room(JsonStringRoom(text.size()));
    tail.Wrote(WriteJsonString(at, text));
}

void WriteMetadataArray(JsonWriter& w, const DataSet& ds) {
    w.BeginArray();
    for (const FieldDef& def : ds.Fields()) {
        const char* type = FieldTypeName(def.kind);
        bool numeric = type[0] == 'i' || type[0] == 'f';  // "int", "float"
        w.BeginObject().Key("name").String(def.name).Key("type").String(type);
        w.Key("size").Int(numeric ? 11 : def.size).EndObject();
    }
    w.EndArray();
}

// Rows from the first to the last; the dataset is left after its last row.
void WriteRowsArray(JsonWriter& w, DataSet& ds, bool nulls_as_null) {
    w.BeginArray();
    if (ds.Active()) AppendEnvelopeRows(w.Text(), ds, nulls_as_null, /*first=*/true);
    w.EndArray();
}

// About the size of one row object: every key ("name":) and a value of a
// dozen characters each, so that most replies are written without the text
// growing (and being copied) on the way.
size_t RowSizeEstimate(const DataSet& ds) {
    size_t size = 2;
    for (const FieldDef& def : ds.Fields()) size += def.name.size() + 4 + 12;
    return size;
}

std::string_view RowsName(std::string_view name) { return name.empty() ? kDefaultRowsName : name; }

std::string MetadataText(const DataSet& ds) {
    std::string text;
    JsonWriter w(text);
    WriteMetadataArray(w, ds);
    return text;
}

std::string RowsText(DataSet& ds, bool nulls_as_null) {
    std::string text;
    text.reserve(ds.RecordCount() * ds.FieldCount() * 16 + 2);
    JsonWriter w(text);
    WriteRowsArray(w, ds, nulls_as_null);
    return text;
}

}  // namespace

void AppendEnvelopeHead(std::string& out, const DataSet& fields, std::string_view name, bool with_status,
                        std::string_view title, bool with_metadata, bool has_rows) {
    JsonWriter w(out);
    w.BeginObject();
    if (with_status) {
        w.Key("success").Int(has_rows ? 1 : 0);
        if (!has_rows) w.Key("message").String(kNoDataMessage);
    }
    if (!title.empty()) w.Key("title").String(title);
    if (with_metadata) {
        w.Key("metadata").BeginObject().Key(name);
        WriteMetadataArray(w, fields);
        w.EndObject();
    }
    if (has_rows) w.Key("data").BeginObject().Key(RowsName(name));
}

void AppendEnvelopeRows(std::string& out, DataSet& dataset, bool nulls_as_null, bool first) {
    const EnvelopeRowWriter rows(dataset, nulls_as_null);
    EnvelopeRowWriter::Repeats repeats;
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        if (!first) out.push_back(',');
        first = false;
        rows.AppendRowWith(out, dataset.CurrentRow().Row(), {}, &repeats);
    }
}

EnvelopeRowWriter::EnvelopeRowWriter(const DataSet& ds, bool nulls_as_null)
    : dataset_(ds), nulls_as_null_(nulls_as_null) {
    const size_t n = ds.FieldCount();
    forms_.resize(n);
    key_spans_.resize(n);
    // Room for every key escaped at its longest, cut to what was written.
    size_t key_room = kKeyCopy;
    for (size_t f = 0; f < n; ++f) key_room += JsonStringRoom(ds.FieldDefAt(f).name.size()) + 2;
    keys_.resize(key_room);
    char* const start = keys_.data();
    char* at = start;
    for (size_t f = 0; f < n; ++f) {
        forms_[f] = static_cast<uint8_t>(RowFormOf(ds.FieldDefAt(f)));
        const size_t key_at = static_cast<size_t>(at - start);
        *at++ = ',';
        at = WriteJsonString(at, ds.FieldDefAt(f).name);
        *at++ = ':';
        key_spans_[f] = {key_at, static_cast<size_t>(at - start) - key_at};
    }
    std::memset(at, ' ', kKeyCopy);
    keys_.resize(static_cast<size_t>(at - start) + kKeyCopy);
}

void EnvelopeRowWriter::AppendRowWith(std::string& out, uint32_t row, std::span<const std::string_view> given,
                                      Repeats* repeats) const {
    if (repeats && repeats->values.size() != forms_.size()) {
        repeats->row = UINT32_MAX;
        repeats->values.assign(forms_.size(), {0, 0});
    }
    const bool after_a_row = repeats && repeats->row != UINT32_MAX;
    TextTail tail(out);
    // Each key is kept with the comma before it; the first member's comma
    // becomes the opening brace.
    bool first = true;
    for (size_t f = 0; f < forms_.size(); ++f) {
        if (forms_[f] == kLeftOut) continue;
        const size_t length = key_spans_[f].second;
        const std::string_view value = f < given.size() ? given[f] : std::string_view();
        char* at = tail.Room(kKeyCopy + length + value.size());
        // A key of up to kKeyCopy bytes is copied as that many (the keys are
        // followed by as many spare bytes): a move of fixed size, not a call.
        if (length <= kKeyCopy) std::memcpy(at, keys_.data() + key_spans_[f].first, kKeyCopy);
        else std::memcpy(at, keys_.data() + key_spans_[f].first, length);
        if (first) {
            *at = '{';
            first = false;
        }
        at += length;
        if (!value.empty()) {
            CopyBytes(at, value.data(), value.size());
            tail.Wrote(at + value.size());
            if (repeats) repeats->values[f] = {0, 0};
            continue;
        }
        tail.Wrote(at);
        const size_t start = tail.Used();
        const auto [last_start, last_size] = repeats ? repeats->values[f] : std::pair<size_t, size_t>(0, 0);
        if (after_a_row && last_size > 0 && dataset_.CellsEqual(repeats->row, row, f)) {
            char* to = tail.Room(last_size);  // may move the text: the last value is found there after
            CopyBytes(to, tail.Data() + last_start, last_size);
            tail.Wrote(to + last_size);
        } else {
            WriteOwnValue(tail, dataset_, row, f, static_cast<RowForm>(forms_[f]), nulls_as_null_);
        }
        if (repeats) repeats->values[f] = {start, tail.Used() - start};
    }
    char* at = tail.Room(2);
    if (first) *at++ = '{';
    *at++ = '}';
    tail.Wrote(at);
    if (repeats) repeats->row = row;
}

void EnvelopeRowWriter::AppendValue(std::string& out, uint32_t row, size_t f) const {
    TextTail tail(out);
    WriteOwnValue(tail, dataset_, row, f, static_cast<RowForm>(forms_[f]), nulls_as_null_);
}

std::string_view EnvelopeRowWriter::NullValueText(size_t f) const {
    return NullText(static_cast<RowForm>(forms_[f]), nulls_as_null_);
}

const char* FieldTypeName(FieldKind kind) {
    if (kind == FieldKind::kBlob) return "blob";
    if (IsLargeObjectKind(kind)) return "memo";
    if (IsIntegerKind(kind)) return "int";
    if (IsNumericKind(kind)) return "float";
    if (IsDateTimeKind(kind)) return "datetime";
    return "string";
}

FieldKind FieldTypeFromName(std::string_view type_name) {
    if (type_name == "blob") return FieldKind::kBlob;
    if (type_name == "memo") return FieldKind::kMemo;
    if (type_name == "int") return FieldKind::kInt32;
    if (type_name == "float") return FieldKind::kMoney;
    if (type_name == "datetime") return FieldKind::kDateTime;
    // "string", and any other name: a text holds whatever value comes.
    return FieldKind::kText;
}

std::string DataSetToJsonText(DataSet& ds, std::string_view name, bool with_status, std::string_view title,
                              bool nulls_as_null, bool with_metadata) {
    const bool has_rows = ds.RecordCount() > 0;
    std::string out;
    out.reserve(64 + (has_rows ? ds.RecordCount() * RowSizeEstimate(ds) : 0) +
                (with_metadata ? ds.FieldCount() * 48 : 0));
    AppendEnvelopeHead(out, ds, name, with_status, title, with_metadata, has_rows);
    if (has_rows) {
        out.push_back('[');
        AppendEnvelopeRows(out, ds, nulls_as_null, /*first=*/true);
        out.append("]}");
    }
    out.push_back('}');
    return out;
}

JsonValue DataSetToJson(DataSet& ds, std::string_view name, bool with_status, std::string_view title,
                        bool nulls_as_null, bool with_metadata) {
    const bool has_rows = ds.RecordCount() > 0;
    JsonValue envelope = JsonValue::Object();
    if (with_status) {
        envelope["success"] = has_rows ? 1 : 0;
        if (!has_rows) envelope["message"] = kNoDataMessage;
    }
    if (!title.empty()) envelope["title"] = title;
    if (with_metadata) envelope["metadata"][name] = JsonValue::Raw(MetadataText(ds));
    if (has_rows) envelope["data"][RowsName(name)] = JsonValue::Raw(RowsText(ds, nulls_as_null));
    return envelope;
}

JsonValue& AddDataSetToJson(JsonValue& envelope, DataSet& ds, std::string_view name, bool with_metadata) {
    if (!envelope.IsObject()) envelope = JsonValue::Object();
    JsonValue& metadata = envelope["metadata"];
    if (!metadata.IsObject()) metadata = JsonValue::Object();
    metadata[name] = JsonValue::Raw(with_metadata ? MetadataText(ds) : "[]");
    JsonValue& data = envelope["data"];
    if (!data.IsObject()) data = JsonValue::Object();
    // Without a name the rows sit under "records", as in the envelope of one dataset.
    data[RowsName(name)] = JsonValue::Raw(RowsText(ds, true));
    return envelope;
}

JsonValue AddDataSetToJson(DataSet& ds, std::string_view name, bool with_metadata) {
    JsonValue envelope = JsonValue::Object();
    AddDataSetToJson(envelope, ds, name, with_metadata);
    return envelope;
}

}  // namespace zelto
