/*
 * Stores rows as fixed-stride runs of 64-bit cells: one cell per field, followed by words of null
 * bits. Texts live in an arena as length-prefixed bytes, and a text cell holds their offset.
 * StorageOf maps each field kind to one of five storages. The CellAs readers convert from any
 * storage and throw DataSetError on text that does not parse; the Write methods convert into the
 * field's storage and clear the null bit. Field and RowView are thin handles that route to these
 * for the current row or a given row. Fields are defined while inactive, then CreateDataSet fixes
 * the layout. Loading runs LoadAppendRow, then LoadSet calls per field, then LoadFinish.
 */
#include "data/dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "data/value_text.h"
#include "util/copy_bytes.h"
#include "util/text.h"
#include "util/windows1252.h"

namespace zelto {

// AutoInc counts as an integer kind. Int64 does not, though IsNumericKind includes it.
bool IsIntegerKind(FieldKind k) {
    return k == FieldKind::kInt8 || k == FieldKind::kInt16 || k == FieldKind::kInt32 || k == FieldKind::kAutoInc;
}

bool IsNumericKind(FieldKind k) {
    return IsIntegerKind(k) || k == FieldKind::kInt64 || k == FieldKind::kDecimal || k == FieldKind::kMoney ||
           k == FieldKind::kFloat;
}

bool IsDateTimeKind(FieldKind k) {
    return k == FieldKind::kDate || k == FieldKind::kTime || k == FieldKind::kDateTime || k == FieldKind::kTimeStamp;
}

// Examples: DECIMAL(18,4) has 14 integer digits and fits Money. DECIMAL(20,4) and DECIMAL(10,6) do
// not, and StorageOf gives them float storage. Precision 0 is taken as fitting.
bool DecimalFitsMoney(const FieldDef& d) {
    // Four places and up to 14 integer digits fit the fixed-point type exactly.
    return d.precision == 0 || (d.scale <= 4 && d.precision - d.scale <= 14);
}

bool IsLargeObjectKind(FieldKind k) { return k == FieldKind::kMemo || k == FieldKind::kBlob; }

// A value outside the listed kinds yields "Unknown".
const char* FieldKindName(FieldKind k) {
    switch (k) {
        case FieldKind::kInt8: return "Int8";
        case FieldKind::kInt16: return "Int16";
        case FieldKind::kInt32: return "Int32";
        case FieldKind::kAutoInc: return "AutoInc";
        case FieldKind::kInt64: return "Int64";
        case FieldKind::kDecimal: return "Decimal";
        case FieldKind::kMoney: return "Money";
        case FieldKind::kFloat: return "Float";
        case FieldKind::kDate: return "Date";
        case FieldKind::kTime: return "Time";
        case FieldKind::kDateTime: return "DateTime";
        case FieldKind::kTimeStamp: return "TimeStamp";
        case FieldKind::kText: return "Text";
        case FieldKind::kMemo: return "Memo";
        case FieldKind::kBlob: return "Blob";
        case FieldKind::kBoolean: return "Boolean";
    }
    return "Unknown";
}

// ---------------------------------------------------------------- RowView / Field

bool RowView::IsNull(size_t f) const { return ds_->CellIsNull(row_, f); }
// The by-name forms throw DataSetError through FieldIndex for an unknown name; the by-index forms
// do no check here.
bool RowView::IsNull(std::string_view f) const { return ds_->CellIsNull(row_, ds_->FieldIndex(f)); }
std::string RowView::AsString(size_t f) const { return ds_->CellAsString(row_, f); }
std::string RowView::AsString(std::string_view f) const { return ds_->CellAsString(row_, ds_->FieldIndex(f)); }
int64_t RowView::AsInt(size_t f) const { return ds_->CellAsInt(row_, f); }
Money RowView::AsMoney(size_t f) const { return ds_->CellAsMoney(row_, f); }
double RowView::AsFloat(size_t f) const { return ds_->CellAsFloat(row_, f); }
DateTime RowView::AsDateTime(size_t f) const { return ds_->CellAsDateTime(row_, f); }
bool RowView::AsBoolean(size_t f) const { return ds_->CellAsBoolean(row_, f); }
std::string_view RowView::TextView(size_t f) const { return ds_->CellTextView(row_, f); }

const FieldDef& Field::Def() const { return ds_->fields_.at(index_); }
// With no current row, Field readers give null, empty, zero or false instead of throwing.
bool Field::IsNull() const { return !ds_->HasCurrent() || ds_->CellIsNull(ds_->current_, index_); }
std::string Field::AsString() const { return ds_->HasCurrent() ? ds_->CellAsString(ds_->current_, index_) : std::string(); }
int64_t Field::AsInt() const { return ds_->HasCurrent() ? ds_->CellAsInt(ds_->current_, index_) : 0; }
Money Field::AsMoney() const { return ds_->HasCurrent() ? ds_->CellAsMoney(ds_->current_, index_) : Money(); }
double Field::AsFloat() const { return ds_->HasCurrent() ? ds_->CellAsFloat(ds_->current_, index_) : 0.0; }
DateTime Field::AsDateTime() const { return ds_->HasCurrent() ? ds_->CellAsDateTime(ds_->current_, index_) : DateTime(); }
bool Field::AsBoolean() const { return ds_->HasCurrent() && ds_->CellAsBoolean(ds_->current_, index_); }
std::string_view Field::TextView() const { return ds_->HasCurrent() ? ds_->CellTextView(ds_->current_, index_) : std::string_view(); }

// Every setter calls BeginWrite first; the write then goes to the row CurrentRowId returns.
void Field::SetNull() { ds_->BeginWrite(); ds_->WriteNull(index_); }
void Field::SetString(std::string_view v) { ds_->BeginWrite(); ds_->WriteString(index_, v); }
void Field::SetInt(int64_t v) { ds_->BeginWrite(); ds_->WriteInt(index_, v); }
void Field::SetMoney(Money v) { ds_->BeginWrite(); ds_->WriteMoney(index_, v); }
void Field::SetFloat(double v) { ds_->BeginWrite(); ds_->WriteFloat(index_, v); }
void Field::SetDateTime(DateTime v) { ds_->BeginWrite(); ds_->WriteDateTime(index_, v); }
void Field::SetBoolean(bool v) {
    ds_->BeginWrite();
    // Only text-stored fields get the words "True" or "False". Any other field receives 1 or 0
    // through WriteInt, which a Money field stores as one unit.
    if (ds_->storage_[index_] == DataSet::Storage::kText) ds_->WriteBytes(index_, v ? "True" : "False");
    else ds_->WriteInt(index_, v ? 1 : 0);
}
void Field::SetBytes(std::string_view b) { ds_->BeginWrite(); ds_->WriteBytes(index_, b); }

void Field::Assign(const Field& source) {
    ds_->BeginWrite();
    // A source with no current row writes null.
    if (!source.ds_->HasCurrent()) return ds_->WriteNull(index_);
    ds_->WriteFrom(index_, *source.ds_, source.ds_->current_, source.index_);
}

void Field::Assign(const RowView& row, size_t source_field) {
    ds_->BeginWrite();
    // source_field is passed on without a range check.
    ds_->WriteFrom(index_, row.Owner(), row.Row(), source_field);
}

// ---------------------------------------------------------------- structure

DataSet::Storage DataSet::StorageOf(const FieldDef& d) {
    switch (d.kind) {
        case FieldKind::kInt8:
        case FieldKind::kInt16:
        case FieldKind::kInt32:
        case FieldKind::kAutoInc:
        case FieldKind::kInt64:
        case FieldKind::kBoolean: return Storage::kInt;
        case FieldKind::kDecimal: return DecimalFitsMoney(d) ? Storage::kMoney : Storage::kFloat;
        case FieldKind::kMoney: return Storage::kMoney;
        case FieldKind::kFloat: return Storage::kFloat;
        case FieldKind::kDate:
        case FieldKind::kTime:
        case FieldKind::kDateTime:
        case FieldKind::kTimeStamp: return Storage::kDate;
        case FieldKind::kText:
        case FieldKind::kMemo:
        case FieldKind::kBlob: return Storage::kText;
    }
    return Storage::kText;
}

// Fields can change only while inactive. Names are duplicates when they match ignoring ASCII case.
void DataSet::AddField(FieldDef def) {
    if (Active()) throw DataSetError("Cannot perform this operation on an open dataset");
    if (FindFieldIndex(def.name) >= 0) throw DataSetError("Duplicate field name '" + def.name + "'");
    fields_.push_back(std::move(def));
}

void DataSet::AddField(std::string name, FieldKind kind, int size) {
    FieldDef d;
    d.name = std::move(name);
    d.kind = kind;
    d.size = size;
    AddField(std::move(d));
}

void DataSet::ReserveFields(size_t count) { fields_.reserve(count); }

// Close also clears fields_, so the clear afterwards matters only when the dataset was already
// inactive.
void DataSet::ClearFields() {
    if (Active()) Close();
    fields_.clear();
}

// Layout example: 3 fields give null_offset 3 and a stride of 4 words per row. 64 fields give 65
// words, and 65 fields give 67.
void DataSet::CreateDataSet() {
    storage_.clear();
    storage_.reserve(fields_.size());
    for (auto& f : fields_) storage_.push_back(StorageOf(f));
    null_offset_ = fields_.size();
    stride_ = fields_.size() + (fields_.size() + 63) / 64;
    cells_.clear();
    arena_.clear();
    order_.clear();
    rows_stored_ = 0;
    view_.clear();
    view_dirty_ = false;
    edit_backup_.clear();
    state_ = DataSetState::kBrowse;
    current_ = UINT32_MAX;
    eof_ = bof_ = true;
    // An index survives a new structure when its fields still exist.
    index_fields_.clear();
    // The index is kept only if every named field still exists; one missing name drops the whole
    // index.
    if (!index_names_.empty()) {
        for (auto& name : SplitFieldNames(index_names_)) {
            int i = FindFieldIndex(name);
            if (i < 0) { index_fields_.clear(); index_names_.clear(); break; }
            index_fields_.push_back(static_cast<size_t>(i));
        }
    }
    RebuildView();
}

// Unlike CreateDataSet, Close also forgets the fields, filter and index. The shrink calls give the
// row memory back.
void DataSet::Close() {
    fields_.clear();
    storage_.clear();
    stride_ = null_offset_ = 0;
    cells_.clear();
    cells_.shrink_to_fit();
    arena_.clear();
    arena_.shrink_to_fit();
    order_.clear();
    rows_stored_ = 0;
    view_.clear();
    view_dirty_ = false;
    filtered_ = false;
    filter_ = nullptr;
    index_names_.clear();
    index_fields_.clear();
    edit_backup_.clear();
    state_ = DataSetState::kInactive;
    current_ = UINT32_MAX;
    eof_ = bof_ = true;
}

int DataSet::FindFieldIndex(std::string_view name) const {
    // Most names differ in length: those are passed over without a compare.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.size() == name.size() && EqualsIgnoreCaseAscii(fields_[i].name, name))
            return static_cast<int>(i);
    return -1;
}

size_t DataSet::FieldIndex(std::string_view name) const {
    int i = FindFieldIndex(name);
    if (i < 0) throw DataSetError("Field '" + std::string(name) + "' not found");
    return static_cast<size_t>(i);
}

// The index is range-checked before the handle is made.
Field DataSet::FieldAt(size_t index) {
    if (index >= fields_.size()) throw DataSetError("Field index out of range");
    return Field(*this, index);
}

// ---------------------------------------------------------------- cells

void DataSet::SetNullBit(uint32_t row, size_t f, bool null) {
    // Field f's null flag is bit f%64 of word null_offset_ + f/64. For example, field 70 uses bit
    // 6 of the second null word. A set bit means null.
    uint64_t& word = RowCells(row)[null_offset_ + f / 64];
    uint64_t bit = uint64_t{1} << (f % 64);
    if (null) word |= bit;
    else word &= ~bit;
}

// The layout is a 4-byte length followed by the bytes, and the returned offset points at the
// length. Lengths are cut to 32 bits.
uint64_t DataSet::StoreText(std::string_view bytes) {
    uint64_t offset = arena_.size();
    uint32_t len = static_cast<uint32_t>(bytes.size());
    const char* from = bytes.data();  // may be a text of this dataset: followed if the arena moves
    char* out = arena_.Extend(sizeof len + bytes.size(), &from);
    std::memcpy(out, &len, sizeof len);
    CopyBytes(out + sizeof len, from, bytes.size());
    return offset;
}

namespace {

// The bits are copied, not converted, so a double and an integer can share one 64-bit cell.
double CellDouble(uint64_t cell) {
    double d;
    std::memcpy(&d, &cell, sizeof d);
    return d;
}

uint64_t DoubleCell(double d) {
    uint64_t c;
    std::memcpy(&c, &d, sizeof c);
    return c;
}

}  // namespace

// A null cell gives an empty string. A Boolean gives "True" for any nonzero cell, and dates are
// formatted for the field's own kind.
std::string DataSet::CellAsString(uint32_t row, size_t f) const {
    if (CellIsNull(row, f)) return {};
    uint64_t cell = RowCells(row)[f];
    switch (storage_[f]) {
        case Storage::kInt:
            if (fields_[f].kind == FieldKind::kBoolean) return cell ? "True" : "False";
            return std::to_string(static_cast<int64_t>(cell));
        case Storage::kMoney: return Money::FromRaw(static_cast<int64_t>(cell)).ToString();
        case Storage::kFloat: return FormatFloatGeneral(CellDouble(cell));
        case Storage::kDate: return FormatDateTimeValue(DateTime(CellDouble(cell)), fields_[f].kind);
        case Storage::kText: return std::string(CellTextView(row, f));
    }
    return {};
}

int64_t DataSet::CellAsInt(uint32_t row, size_t f) const {
    if (CellIsNull(row, f)) return 0;
    uint64_t cell = RowCells(row)[f];
    switch (storage_[f]) {
        case Storage::kInt: return static_cast<int64_t>(cell);
        case Storage::kMoney: {
            // Division truncates toward zero, so rest keeps the sign of raw and halves round away
            // from zero. For example, 2.5 units gives 3, -2.5 gives -3 and 2.4 gives 2.
            int64_t raw = static_cast<int64_t>(cell);
            int64_t units = raw / Money::kScale, rest = raw % Money::kScale;
            if (rest * 2 >= Money::kScale) ++units;
            else if (rest * 2 <= -Money::kScale) --units;
            return units;
        }
        // Floats round to the nearest integer with halves away from zero. Dates keep only whole
        // days, truncated toward zero.
        case Storage::kFloat: return static_cast<int64_t>(std::llround(CellDouble(cell)));
        case Storage::kDate: return static_cast<int64_t>(std::trunc(CellDouble(cell)));
        case Storage::kText: {
            auto text = CellTextView(row, f);
            // Blank text reads as 0. Any other text that does not parse as an integer throws.
            if (TrimView(text).empty()) return 0;
            auto v = ParseInt64Text(text);
            if (!v) throw DataSetError("'" + std::string(text) + "' is not a valid integer value");
            return *v;
        }
    }
    return 0;
}

Money DataSet::CellAsMoney(uint32_t row, size_t f) const {
    if (CellIsNull(row, f)) return Money();
    uint64_t cell = RowCells(row)[f];
    switch (storage_[f]) {
        // An integer cell counts whole units, while FromRaw below takes the scaled raw value as
        // stored.
        case Storage::kInt: return Money(static_cast<int64_t>(cell));
        case Storage::kMoney: return Money::FromRaw(static_cast<int64_t>(cell));
        case Storage::kFloat:
        case Storage::kDate: return Money::FromDouble(CellDouble(cell));
        case Storage::kText: {
            auto text = CellTextView(row, f);
            if (TrimView(text).empty()) return Money();
            auto v = Money::Parse(text);
            if (!v) throw DataSetError("'" + std::string(text) + "' is not a valid floating point value");
            return *v;
        }
    }
    return Money();
}

double DataSet::CellAsFloat(uint32_t row, size_t f) const {
    if (CellIsNull(row, f)) return 0;
    uint64_t cell = RowCells(row)[f];
    switch (storage_[f]) {
        case Storage::kInt: return static_cast<double>(static_cast<int64_t>(cell));
        case Storage::kMoney: return Money::FromRaw(static_cast<int64_t>(cell)).ToDouble();
        case Storage::kFloat:
        case Storage::kDate: return CellDouble(cell);
        case Storage::kText: {
            auto text = CellTextView(row, f);
            if (TrimView(text).empty()) return 0;
            auto v = ParseDoubleText(text);
            if (!v) throw DataSetError("'" + std::string(text) + "' is not a valid floating point value");
            return *v;
        }
    }
    return 0;
}

DateTime DataSet::CellAsDateTime(uint32_t row, size_t f) const {
    if (CellIsNull(row, f)) return DateTime();
    uint64_t cell = RowCells(row)[f];
    switch (storage_[f]) {
        case Storage::kInt: return DateTime(static_cast<double>(static_cast<int64_t>(cell)));
        case Storage::kMoney: return DateTime(Money::FromRaw(static_cast<int64_t>(cell)).ToDouble());
        case Storage::kFloat:
        case Storage::kDate: return DateTime(CellDouble(cell));
        case Storage::kText: {
            auto text = CellTextView(row, f);
            if (TrimView(text).empty()) return DateTime();
            auto v = ParseDateTimeText(text);
            if (!v) throw DataSetError("'" + std::string(text) + "' is not a valid date and time");
            return *v;
        }
    }
    return DateTime();
}

bool DataSet::CellAsBoolean(uint32_t row, size_t f) const {
    if (CellIsNull(row, f)) return false;
    uint64_t cell = RowCells(row)[f];
    switch (storage_[f]) {
        case Storage::kInt:
        case Storage::kMoney: return cell != 0;
        case Storage::kFloat:
        case Storage::kDate: return CellDouble(cell) != 0;
        // Unlike the other readers, blank text gets no special case; it is handed to
        // ParseBooleanText like any other text.
        case Storage::kText: {
            auto text = CellTextView(row, f);
            auto v = ParseBooleanText(text);
            if (!v) throw DataSetError("'" + std::string(text) + "' is not a valid boolean value");
            return *v;
        }
    }
    return false;
}

// ---------------------------------------------------------------- writers

void DataSet::WriteNull(size_t f) {
    // The cell is zeroed as well, so a null cell never keeps a stale value or text offset.
    uint32_t row = CurrentRowId();
    RowCells(row)[f] = 0;
    SetNullBit(row, f, true);
}

void DataSet::WriteBytes(size_t f, std::string_view bytes) {
    // For a field that is not text, the bytes are parsed as text through WriteString.
    if (storage_[f] != Storage::kText) return WriteString(f, bytes);
    uint32_t row = CurrentRowId();
    // A new copy is appended to the arena; the bytes of the previous text stay there unused.
    uint64_t offset = StoreText(bytes);
    RowCells(row)[f] = offset;
    SetNullBit(row, f, false);
}

void DataSet::WriteString(size_t f, std::string_view v) {
    const FieldDef& def = fields_[f];
    auto fail = [&](const char* what) {
        throw DataSetError("'" + std::string(v) + "' is not a valid " + what + " (field '" + def.name + "')");
    };
    Storage s = storage_[f];
    if (s == Storage::kText) return WriteBytes(f, v);
    // An empty text clears a non-text field.
    if (TrimView(v).empty()) return WriteNull(f);
    // Boolean lives in integer storage but must accept boolean words, so it is parsed before the
    // storage switch.
    if (def.kind == FieldKind::kBoolean) {
        auto b = ParseBooleanText(v);
        if (!b) fail("boolean value");
        return WriteInt(f, *b ? 1 : 0);
    }
    switch (s) {
        case Storage::kInt: {
            auto i = ParseInt64Text(v);
            if (!i) fail("integer value");
            return WriteInt(f, *i);
        }
        case Storage::kMoney: {
            auto m = Money::Parse(v);
            if (!m) fail("floating point value");
            return WriteMoney(f, *m);
        }
        case Storage::kFloat: {
            auto d = ParseDoubleText(v);
            if (!d) fail("floating point value");
            return WriteFloat(f, *d);
        }
        case Storage::kDate: {
            auto d = ParseDateTimeText(v);
            if (!d) fail("date and time");
            return WriteDateTime(f, *d);
        }
        case Storage::kText: break;
    }
}

void DataSet::WriteInt(size_t f, int64_t v) {
    uint32_t row = CurrentRowId();
    uint64_t* cells = RowCells(row);
    switch (storage_[f]) {
        // A Boolean stores 1 for any nonzero value.
        case Storage::kInt: cells[f] = static_cast<uint64_t>(fields_[f].kind == FieldKind::kBoolean ? (v != 0) : v); break;
        case Storage::kMoney:
            try {
                // An integer too large for Money surfaces as a DataSetError naming the field.
                cells[f] = static_cast<uint64_t>(Money(v).Raw());
            } catch (const std::overflow_error&) {
                throw DataSetError("value out of range for field '" + fields_[f].name + "'");
            }
            break;
        case Storage::kFloat:
        case Storage::kDate: cells[f] = DoubleCell(static_cast<double>(v)); break;
        case Storage::kText: return WriteBytes(f, std::to_string(v));
    }
    SetNullBit(row, f, false);
}

void DataSet::WriteMoney(size_t f, Money v) {
    uint32_t row = CurrentRowId();
    uint64_t* cells = RowCells(row);
    switch (storage_[f]) {
        case Storage::kInt: {
            // Rounds the same way as CellAsInt, so 2.5 units stores 3. For a Boolean, 0.4 rounds
            // to 0 and stores false.
            int64_t raw = v.Raw(), units = raw / Money::kScale, rest = raw % Money::kScale;
            if (rest * 2 >= Money::kScale) ++units;
            else if (rest * 2 <= -Money::kScale) --units;
            cells[f] = static_cast<uint64_t>(fields_[f].kind == FieldKind::kBoolean ? (units != 0) : units);
            break;
        }
        case Storage::kMoney: cells[f] = static_cast<uint64_t>(v.Raw()); break;
        case Storage::kFloat:
        case Storage::kDate: cells[f] = DoubleCell(v.ToDouble()); break;
        case Storage::kText: return WriteBytes(f, v.ToString());
    }
    SetNullBit(row, f, false);
}

void DataSet::WriteFloat(size_t f, double v) {
    uint32_t row = CurrentRowId();
    uint64_t* cells = RowCells(row);
    switch (storage_[f]) {
        case Storage::kInt: {
            // Rounds to the nearest integer with halves away from zero. A Boolean stores 1 when
            // the rounded value is nonzero.
            int64_t i = static_cast<int64_t>(std::llround(v));
            cells[f] = static_cast<uint64_t>(fields_[f].kind == FieldKind::kBoolean ? (i != 0) : i);
            break;
        }
        case Storage::kMoney:
            try {
                cells[f] = static_cast<uint64_t>(Money::FromDouble(v).Raw());
            } catch (const std::exception&) {
                throw DataSetError("value out of range for field '" + fields_[f].name + "'");
            }
            break;
        case Storage::kFloat:
        case Storage::kDate: cells[f] = DoubleCell(v); break;
        case Storage::kText: return WriteBytes(f, FormatFloatGeneral(v));
    }
    SetNullBit(row, f, false);
}

void DataSet::WriteDateTime(size_t f, DateTime v) {
    uint32_t row = CurrentRowId();
    uint64_t* cells = RowCells(row);
    switch (storage_[f]) {
        // An integer field receives the whole day count, truncated toward zero.
        case Storage::kInt: cells[f] = static_cast<uint64_t>(static_cast<int64_t>(std::trunc(v.Days()))); break;
        case Storage::kMoney: cells[f] = static_cast<uint64_t>(Money::FromDouble(v.Days()).Raw()); break;
        case Storage::kFloat:
        case Storage::kDate: cells[f] = DoubleCell(v.Days()); break;
        // Text fields always get the full date-and-time format, whatever kind the source had.
        case Storage::kText: return WriteBytes(f, FormatDateTimeValue(v, FieldKind::kDateTime));
    }
    SetNullBit(row, f, false);
}

// Null copies as null. Text-to-text copies the bytes unchanged, and other sources reach a text
// field as formatted strings. For any other target, the source's storage picks the writer, and
// that writer converts into the target storage; a text source is parsed through WriteString.
void DataSet::WriteFrom(size_t f, const DataSet& src, uint32_t src_row, size_t sf) {
    if (src.CellIsNull(src_row, sf)) return WriteNull(f);
    if (storage_[f] == Storage::kText) {
        if (src.storage_[sf] == Storage::kText) return WriteBytes(f, src.CellTextView(src_row, sf));
        return WriteBytes(f, src.CellAsString(src_row, sf));
    }
    switch (src.storage_[sf]) {
        case Storage::kInt: return WriteInt(f, src.CellAsInt(src_row, sf));
        case Storage::kMoney: return WriteMoney(f, src.CellAsMoney(src_row, sf));
        case Storage::kFloat: return WriteFloat(f, src.CellAsFloat(src_row, sf));
        case Storage::kDate: return WriteDateTime(f, src.CellAsDateTime(src_row, sf));
        case Storage::kText: return WriteString(f, src.CellTextView(src_row, sf));
    }
}

// ---------------------------------------------------------------- loading

uint32_t DataSet::LoadAppendRow() {
    // The view is only marked stale here; LoadFinish rebuilds it once for the whole load.
    RequireActive();
    uint32_t row = NewRow();
    if (UsesView()) view_dirty_ = true;
    return row;
}

// Row ids run in sequence. Each new row starts zeroed with every field marked null until a LoadSet
// or a write clears its bit.
uint32_t DataSet::NewRow() {
    uint32_t row = rows_stored_++;
    cells_.resize(cells_.size() + stride_, 0);
    uint64_t* cells = RowCells(row);
    for (size_t w = 0; w < stride_ - null_offset_; ++w) {
        // The last null word covers only the remaining fields. Example: with 70 fields, word 0 is
        // all ones and word 1 is 0x3F.
        size_t bits = std::min<size_t>(64, fields_.size() - w * 64);
        cells[null_offset_ + w] = bits == 64 ? ~uint64_t{0} : ((uint64_t{1} << bits) - 1);
    }
    order_.push_back(row);
    return row;
}

// The LoadSet calls store raw bits without checking storage_. The cell is read back under the
// field's storage, so the caller must pick the setter that matches it.
void DataSet::LoadSetInt(uint32_t row, size_t f, int64_t v) {
    RowCells(row)[f] = static_cast<uint64_t>(v);
    SetNullBit(row, f, false);
}

void DataSet::LoadSetFloat(uint32_t row, size_t f, double v) {
    RowCells(row)[f] = DoubleCell(v);
    SetNullBit(row, f, false);
}

void DataSet::LoadSetMoney(uint32_t row, size_t f, Money v) {
    RowCells(row)[f] = static_cast<uint64_t>(v.Raw());
    SetNullBit(row, f, false);
}

void DataSet::LoadSetDateTime(uint32_t row, size_t f, DateTime v) {
    RowCells(row)[f] = DoubleCell(v.Days());
    SetNullBit(row, f, false);
}

void DataSet::LoadSetText(uint32_t row, size_t f, std::string_view bytes) {
    RowCells(row)[f] = StoreText(bytes);
    SetNullBit(row, f, false);
}

void DataSet::LoadSetLatin1Text(uint32_t row, size_t f, std::string_view latin1) {
    const size_t n = latin1.size();
    // Pure ASCII is stored as is, in the same layout StoreText writes.
    if (!IsAscii(latin1)) return LoadSetHighLatin1Text(row, f, latin1);
    // Most texts: stored as they are.
    const uint64_t offset = arena_.size();
    const uint32_t len = static_cast<uint32_t>(n);
    const char* from = latin1.data();
    char* out = arena_.Extend(sizeof len + n, &from);
    std::memcpy(out, &len, sizeof len);
    CopyBytes(out + sizeof len, from, n);
    RowCells(row)[f] = offset;
    SetNullBit(row, f, false);
}

void DataSet::LoadSetHighLatin1Text(uint32_t row, size_t f, std::string_view latin1) {
    // The bytes from 0x80 up take two bytes in UTF-8: room for the longest
    // text, cut to the length written.
    const uint64_t offset = arena_.size();
    const char* from = latin1.data();
    char* const start = arena_.Extend(sizeof(uint32_t) + 2 * latin1.size(), &from) + sizeof(uint32_t);
    // The source is re-pointed because Extend may have moved it along with the arena.
    latin1 = std::string_view(from, latin1.size());
    char* out = start;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0xA0) {
            // MariaDB's latin1 is Windows-1252: the bytes 0x80 to 0x9F ("€",
            // "–", curly quotes...) take the code page's own conversion; the
            // others are the characters of the same number.
            arena_.truncate(offset);
            // At the first byte from 0x80 to 0x9F, the partial output is dropped and the whole
            // text is converted again from the start.
            LoadSetText(row, f, Windows1252ToUtf8(latin1));
            return;
        } else {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    const uint32_t len = static_cast<uint32_t>(out - start);
    // The length goes into the four bytes reserved just before start.
    std::memcpy(start - sizeof len, &len, sizeof len);
    arena_.truncate(offset + sizeof len + len);
    RowCells(row)[f] = offset;
    SetNullBit(row, f, false);
}

void DataSet::LoadSetNull(uint32_t row, size_t f) {
    RowCells(row)[f] = 0;
    SetNullBit(row, f, true);
}

// This only reserves capacity: cells for the rows, row-order entries and text bytes.
void DataSet::LoadReserve(size_t rows, size_t text_bytes) {
    cells_.reserve(cells_.size() + rows * stride_);
    order_.reserve(order_.size() + rows);
    arena_.reserve(arena_.size() + text_bytes);
}

void DataSet::LoadFinish() {
    if (view_dirty_) RebuildView();
    // Clearing current_ first means First() starts with no current row.
    current_ = UINT32_MAX;
    First();
}

}  // namespace zelto
