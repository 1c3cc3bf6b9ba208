// A dataset's structure (fields and their storage), the row and field
// views, and reading its cells as each type. Writing cells, by an edit or by
// the loader, is in dataset_writers.cpp.
#include "data/dataset/dataset.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "data/dataset/value_text.h"
#include "util/copy_bytes.h"
#include "util/text.h"

namespace zelto {

// Int64 is not in this group; IsNumericKind adds it on its own, so an Int64 field is numeric but
// not an integer kind here.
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

// A precision of 0 (unknown) counts as fitting, so such decimals are stored as Money. For example,
// precision 18 with scale 4 leaves 14 integer digits and fits. Precision 20 with scale 2 leaves 18
// and does not, so StorageOf keeps that field as a double.
bool DecimalFitsMoney(const FieldDef& d) {
    // Four places and up to 14 integer digits fit the fixed-point type exactly.
    return d.precision == 0 || (d.scale <= 4 && d.precision - d.scale <= 14);
}

bool IsLargeObjectKind(FieldKind k) { return k == FieldKind::kMemo || k == FieldKind::kBlob; }

// The switch names every enumerator; "Unknown" is reached only by a value outside them, such as
// one cast from a number.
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
// Only IsNull and AsString take a name; the lookup goes through FieldIndex, so a missing name
// raises DataSetError rather than reading some other field.
bool RowView::IsNull(std::string_view f) const { return ds_->CellIsNull(row_, ds_->FieldIndex(f)); }
std::string RowView::AsString(size_t f) const { return ds_->CellAsString(row_, f); }
std::string RowView::AsString(std::string_view f) const { return ds_->CellAsString(row_, ds_->FieldIndex(f)); }
int64_t RowView::AsInt(size_t f) const { return ds_->CellAsInt(row_, f); }
Money RowView::AsMoney(size_t f) const { return ds_->CellAsMoney(row_, f); }
double RowView::AsFloat(size_t f) const { return ds_->CellAsFloat(row_, f); }
DateTime RowView::AsDateTime(size_t f) const { return ds_->CellAsDateTime(row_, f); }
bool RowView::AsBoolean(size_t f) const { return ds_->CellAsBoolean(row_, f); }
std::string_view RowView::TextView(size_t f) const { return ds_->CellTextView(row_, f); }

// at() raises std::out_of_range when the index no longer exists, for instance after ClearFields.
const FieldDef& Field::Def() const { return ds_->fields_.at(index_); }
// A Field reads whatever row is current when called. With no current row (current_ is UINT32_MAX)
// every getter gives the empty value instead of touching cells.
bool Field::IsNull() const { return !ds_->HasCurrent() || ds_->CellIsNull(ds_->current_, index_); }
std::string Field::AsString() const { return ds_->HasCurrent() ? ds_->CellAsString(ds_->current_, index_) : std::string(); }
int64_t Field::AsInt() const { return ds_->HasCurrent() ? ds_->CellAsInt(ds_->current_, index_) : 0; }
Money Field::AsMoney() const { return ds_->HasCurrent() ? ds_->CellAsMoney(ds_->current_, index_) : Money(); }
double Field::AsFloat() const { return ds_->HasCurrent() ? ds_->CellAsFloat(ds_->current_, index_) : 0.0; }
DateTime Field::AsDateTime() const { return ds_->HasCurrent() ? ds_->CellAsDateTime(ds_->current_, index_) : DateTime(); }
// The && short-circuits, so with no current row the cells are never read and the result is false.
bool Field::AsBoolean() const { return ds_->HasCurrent() && ds_->CellAsBoolean(ds_->current_, index_); }
std::string_view Field::TextView() const { return ds_->HasCurrent() ? ds_->CellTextView(ds_->current_, index_) : std::string_view(); }

// Each setter calls BeginWrite before the write, so a browsing dataset moves its current row into
// edit state first.
void Field::SetNull() { ds_->BeginWrite(); ds_->WriteNull(index_); }
void Field::SetString(std::string_view v) { ds_->BeginWrite(); ds_->WriteString(index_, v); }
void Field::SetInt(int64_t v) { ds_->BeginWrite(); ds_->WriteInt(index_, v); }
void Field::SetMoney(Money v) { ds_->BeginWrite(); ds_->WriteMoney(index_, v); }
void Field::SetFloat(double v) { ds_->BeginWrite(); ds_->WriteFloat(index_, v); }
void Field::SetDateTime(DateTime v) { ds_->BeginWrite(); ds_->WriteDateTime(index_, v); }
void Field::SetBoolean(bool v) {
    ds_->BeginWrite();
    // A text-stored field (Text, Memo, Blob) gets the bytes "True"/"False", the same words
    // CellAsString shows for a Boolean field. Every other storage gets 1 or 0 through WriteInt.
    if (ds_->storage_[index_] == DataSet::Storage::kText) ds_->WriteBytes(index_, v ? "True" : "False");
    else ds_->WriteInt(index_, v ? 1 : 0);
}
void Field::SetBytes(std::string_view b) { ds_->BeginWrite(); ds_->WriteBytes(index_, b); }

void Field::Assign(const Field& source) {
    ds_->BeginWrite();
    // BeginWrite has already run, so the target row enters edit state even when the source has no
    // current row; that case writes null.
    if (!source.ds_->HasCurrent()) return ds_->WriteNull(index_);
    ds_->WriteFrom(index_, *source.ds_, source.ds_->current_, source.index_);
}

// A RowView carries its row id, so no current-row check is needed; its owner may be this dataset
// or another.
void Field::Assign(const RowView& row, size_t source_field) {
    ds_->BeginWrite();
    ds_->WriteFrom(index_, row.Owner(), row.Row(), source_field);
}

// ---------------------------------------------------------------- structure

DataSet::Storage DataSet::StorageOf(const FieldDef& d) {
    // Boolean shares integer storage as 0/1, and CellAsString tells it apart by kind. Decimal
    // storage depends on DecimalFitsMoney.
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
    // Only an out-of-enum kind reaches this; it falls back to text storage.
    return Storage::kText;
}

void DataSet::AddField(FieldDef def) {
    if (Active()) throw DataSetError("Cannot perform this operation on an open dataset");
    // FindFieldIndex ignores ASCII case, so "Code" and "CODE" count as duplicates. This is what
    // keeps each name unique for lookups.
    if (FindFieldIndex(def.name) >= 0) throw DataSetError("Duplicate field name '" + def.name + "'");
    fields_.push_back(std::move(def));
}

// Precision and scale stay 0 here, so a Decimal added this way is stored as Money.
void DataSet::AddField(std::string name, FieldKind kind, int size) {
    FieldDef d;
    d.name = std::move(name);
    d.kind = kind;
    d.size = size;
    AddField(std::move(d));
}

void DataSet::ReserveFields(size_t count) { fields_.reserve(count); }

void DataSet::ClearFields() {
    // Close already clears fields_; the clear below matters for a dataset that was never opened.
    if (Active()) Close();
    fields_.clear();
}

// CreateDataSet discards any rows of a previous opening and keeps the filter and filtered flag.
// The layout is built from the current field list. For example, 70 fields give null_offset_ 70 and
// stride_ 72, because (70+63)/64 is 2 bitmap words. With zero fields the stride is 0.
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
    // UINT32_MAX marks "no current row" for HasCurrent; with eof_ and bof_ both true, the empty
    // dataset has nowhere to move.
    current_ = UINT32_MAX;
    eof_ = bof_ = true;
    // An index survives a new structure when its fields still exist.
    index_fields_.clear();
    // Each index name is resolved again against the new fields. If even one is missing, the whole
    // index is dropped rather than kept partial.
    if (!index_names_.empty()) {
        for (auto& name : SplitFieldNames(index_names_)) {
            int i = FindFieldIndex(name);
            if (i < 0) { index_fields_.clear(); index_names_.clear(); break; }
            index_fields_.push_back(static_cast<size_t>(i));
        }
    }
    // This runs last so the visible rows reflect the index and filter that survived.
    RebuildView();
}

// Unlike CreateDataSet, Close also drops the filter and index names. shrink_to_fit hands the cell
// and text buffers' memory back instead of just emptying them.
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

// This is a linear scan that returns the first match. AddField's duplicate check means there is at
// most one.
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

Field DataSet::FieldAt(size_t index) {
    // Checking here gives a DataSetError at once, instead of a Field whose later Def() would raise
    // std::out_of_range.
    if (index >= fields_.size()) throw DataSetError("Field index out of range");
    return Field(*this, index);
}

// ---------------------------------------------------------------- cells

void DataSet::SetNullBit(uint32_t row, size_t f, bool null) {
    // Field f's null flag is bit f%64 of bitmap word f/64 after the value cells. For example, f =
    // 70 is bit 6 of word null_offset_ + 1.
    uint64_t& word = RowCells(row)[null_offset_ + f / 64];
    uint64_t bit = uint64_t{1} << (f % 64);
    if (null) word |= bit;
    else word &= ~bit;
}

uint64_t DataSet::StoreText(std::string_view bytes) {
    // The offset returned is the arena size before the append. The cell stores it, and
    // CellTextView reads the 4-byte length from that spot and then the bytes.
    uint64_t offset = arena_.size();
    uint32_t len = static_cast<uint32_t>(bytes.size());
    const char* from = bytes.data();  // may be a text of this dataset: followed if the arena moves
    char* out = arena_.Extend(sizeof len + bytes.size(), &from);
    std::memcpy(out, &len, sizeof len);
    CopyBytes(out + sizeof len, from, bytes.size());
    return offset;
}

std::string DataSet::CellAsString(uint32_t row, size_t f) const {
    // Null reads as "", the same as an empty text; only CellIsNull tells them apart.
    if (CellIsNull(row, f)) return {};
    uint64_t cell = RowCells(row)[f];
    switch (storage_[f]) {
        case Storage::kInt:
            if (fields_[f].kind == FieldKind::kBoolean) return cell ? "True" : "False";
            return std::to_string(static_cast<int64_t>(cell));
        case Storage::kMoney: return Money::FromRaw(static_cast<int64_t>(cell)).ToString();
        case Storage::kFloat: return FormatFloatGeneral(std::bit_cast<double>(cell));
        // The same double is formatted according to the field's kind, so a Time field and a
        // DateTime field holding equal values print differently.
        case Storage::kDate: return FormatDateTimeValue(DateTime(std::bit_cast<double>(cell)), fields_[f].kind);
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
            int64_t raw = static_cast<int64_t>(cell);
            // Rounds half away from zero. / truncates toward zero, so 2.5 units gives 2 with half
            // a unit left and rounds up to 3. -2.5 gives -2 with minus half left and rounds down
            // to -3.
            int64_t units = raw / Money::kScale, rest = raw % Money::kScale;
            if (rest * 2 >= Money::kScale) ++units;
            else if (rest * 2 <= -Money::kScale) --units;
            return units;
        }
        // llround also rounds halves away from zero, matching the Money case.
        case Storage::kFloat: return static_cast<int64_t>(std::llround(std::bit_cast<double>(cell)));
        // trunc drops the fraction of the stored date value and keeps its whole part.
        case Storage::kDate: return static_cast<int64_t>(std::trunc(std::bit_cast<double>(cell)));
        case Storage::kText: {
            auto text = CellTextView(row, f);
            // Blank or all-space text reads as 0. Text that does not parse raises DataSetError
            // naming the text.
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
        // An integer cell becomes whole Money units. Float and date cells go through FromDouble.
        case Storage::kInt: return Money(static_cast<int64_t>(cell));
        case Storage::kMoney: return Money::FromRaw(static_cast<int64_t>(cell));
        case Storage::kFloat:
        case Storage::kDate: return Money::FromDouble(std::bit_cast<double>(cell));
        case Storage::kText: {
            auto text = CellTextView(row, f);
            if (TrimView(text).empty()) return Money();
            auto v = Money::Parse(text);
            // The message speaks of a floating point value even though Money::Parse did the
            // parsing.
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
        // Integer storage is cast to signed first, so negative values keep their sign as doubles.
        case Storage::kInt: return static_cast<double>(static_cast<int64_t>(cell));
        case Storage::kMoney: return Money::FromRaw(static_cast<int64_t>(cell)).ToDouble();
        case Storage::kFloat:
        // A date cell is returned as its stored double, unchanged.
        case Storage::kDate: return std::bit_cast<double>(cell);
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
        // Numeric cells become a DateTime from the same number taken as a double; Money goes
        // through its double value.
        case Storage::kInt: return DateTime(static_cast<double>(static_cast<int64_t>(cell)));
        case Storage::kMoney: return DateTime(Money::FromRaw(static_cast<int64_t>(cell)).ToDouble());
        case Storage::kFloat:
        case Storage::kDate: return DateTime(std::bit_cast<double>(cell));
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
    // Integer and Money cells are true when nonzero; float and date cells when the double is
    // nonzero.
    if (CellIsNull(row, f)) return false;
    uint64_t cell = RowCells(row)[f];
    switch (storage_[f]) {
        case Storage::kInt:
        case Storage::kMoney: return cell != 0;
        case Storage::kFloat:
        case Storage::kDate: return std::bit_cast<double>(cell) != 0;
        case Storage::kText: {
            // Unlike the other readers, blank text is not read as the empty value here. It goes to
            // ParseBooleanText, and the reader raises DataSetError when that parse fails.
            auto text = CellTextView(row, f);
            auto v = ParseBooleanText(text);
            if (!v) throw DataSetError("'" + std::string(text) + "' is not a valid boolean value");
            return *v;
        }
    }
    return false;
}

}  // namespace zelto
