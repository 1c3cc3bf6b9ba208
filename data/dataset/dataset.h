// The in-memory dataset: the table every query result lands in and every
// reply is built from. Fields have a name, a kind and a size; each row holds
// one typed value per field (integers as int64, money and decimals as Money,
// floating point as double, dates as DateTime, texts as UTF-8, blobs as bytes)
// or null. A dataset has a current row, can append, edit, post and delete
// rows, locate a row by field values, hide rows with a filter and present its
// rows in the order of an index.
//
// Storage is compact: all rows share one array of 8-byte cells (one per field
// plus a null bitmap) and texts live in one arena, so loading 100,000 rows
// costs two or three growing buffers rather than a million small objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/dataset/field_kind.h"
#include "data/dataset/text_arena.h"
#include "util/datetime.h"
#include "util/money.h"

namespace zelto {

// A failure of the dataset layer: a field that is not found, a value a field
// cannot take, an operation in the wrong state.
class DataSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FieldDef {
    std::string name;
    FieldKind kind = FieldKind::kText;
    int size = 0;       // characters for texts, 0 for other kinds unless given
    int precision = 0;  // decimals: total digits (0: unknown)
    int scale = 0;      // decimals: digits after the point
};

// Groups the envelope and the saver speak of.
bool DecimalFitsMoney(const FieldDef& def);  // kept exactly as Money (else as a double)
bool IsIntegerKind(FieldKind kind);      // 8/16/32-bit and auto-increment
bool IsNumericKind(FieldKind kind);      // every integer, decimal, money, float
bool IsDateTimeKind(FieldKind kind);     // date, time, date-time, time stamp
bool IsLargeObjectKind(FieldKind kind);  // memo and blob
const char* FieldKindName(FieldKind kind);  // "Int32", "Text"... for messages

enum class DataSetState : uint8_t { kInactive, kBrowse, kEdit, kInsert };

class DataSet;

// Read access to one row of a dataset, by field index or name. Used by filter
// predicates and by code that walks rows without moving the cursor. Valid
// while the dataset is not changed.
class RowView {
public:
    RowView(const DataSet& ds, uint32_t row) : ds_(&ds), row_(row) {}
    bool IsNull(size_t field) const;
    bool IsNull(std::string_view field) const;
    std::string AsString(size_t field) const;
    std::string AsString(std::string_view field) const;
    int64_t AsInt(size_t field) const;
    Money AsMoney(size_t field) const;
    double AsFloat(size_t field) const;
    DateTime AsDateTime(size_t field) const;
    bool AsBoolean(size_t field) const;
    // Texts and blobs: the stored bytes, valid until the dataset changes.
    std::string_view TextView(size_t field) const;
    uint32_t Row() const { return row_; }
    const DataSet& Owner() const { return *ds_; }

private:
    const DataSet* ds_;
    uint32_t row_;
};

// A field of the current row: `ds.FieldByName("codigo").AsString()`.
// A light handle (dataset pointer and field index); cheap to copy.
class Field {
public:
    Field(DataSet& ds, size_t index) : ds_(&ds), index_(index) {}

    const FieldDef& Def() const;
    const std::string& Name() const { return Def().name; }
    FieldKind Kind() const { return Def().kind; }
    int Size() const { return Def().size; }
    size_t Index() const { return index_; }

    bool IsNull() const;
    // Null reads as the kind's empty value: "" , 0, the empty date, false.
    std::string AsString() const;
    int64_t AsInt() const;
    Money AsMoney() const;
    double AsFloat() const;
    DateTime AsDateTime() const;
    bool AsBoolean() const;
    std::string_view TextView() const;  // texts and blobs, valid until the dataset changes

    // Setters convert to the field's kind and raise DataSetError when the
    // value does not fit (text "abc" into an integer field, for instance, or
    // a fraction such as 2.6, text or number, into an integer field).
    // The row must be in edit or insert state; in browse state the current
    // row is put into edit state first.
    void SetNull();
    void SetString(std::string_view value);
    void SetInt(int64_t value);
    void SetMoney(Money value);
    void SetFloat(double value);
    void SetDateTime(DateTime value);
    void SetBoolean(bool value);
    void SetBytes(std::string_view bytes);  // blobs and texts: stored as given
    // Copies the value of another field (of any dataset), null included,
    // converting between kinds where they differ.
    void Assign(const Field& source);
    void Assign(const RowView& row, size_t source_field);

private:
    DataSet* ds_;
    size_t index_;
};

struct LocateOptions {
    bool case_insensitive = false;
    bool partial_key = false;  // text starts with the value
};

class DataSet {
public:
    DataSet() = default;
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;
    DataSet(DataSet&&) noexcept = default;
    DataSet& operator=(DataSet&&) noexcept = default;

    // ---- structure ----
    // Field definitions can change only while the dataset is closed.
    void AddField(FieldDef def);
    void AddField(std::string name, FieldKind kind, int size = 0);
    // Room for `count` fields, for a caller that knows how many it adds.
    void ReserveFields(size_t count);
    void ClearFields();
    // Opens the dataset empty with the defined fields.
    void CreateDataSet();
    // Drops rows, filter, index and fields; the dataset becomes inactive.
    void Close();
    bool Active() const { return state_ != DataSetState::kInactive; }
    DataSetState State() const { return state_; }

    size_t FieldCount() const { return fields_.size(); }
    const FieldDef& FieldDefAt(size_t index) const { return fields_.at(index); }
    const std::vector<FieldDef>& Fields() const { return fields_; }
    // Case-insensitive lookup; -1 when absent.
    int FindFieldIndex(std::string_view name) const;
    bool HasField(std::string_view name) const { return FindFieldIndex(name) >= 0; }
    // Raises DataSetError "Field 'x' not found" when absent.
    size_t FieldIndex(std::string_view name) const;
    Field FieldByName(std::string_view name) { return Field(*this, FieldIndex(name)); }
    Field FieldAt(size_t index);
    Field operator[](std::string_view name) { return FieldByName(name); }

    // ---- rows and cursor (over the visible rows: filtered, in index order) ----
    size_t RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    void First();
    void Last();
    void Next();   // past the last row sets Eof and stays on the last row
    void Prior();  // before the first row sets Bof and stays on the first row
    bool Eof() const;
    bool Bof() const;
    // 0-based position of the current row among the visible rows; -1 when none.
    long RecNo() const;
    void MoveTo(size_t position);
    // A bookmark names a row for as long as it exists, whatever the order.
    uint32_t Bookmark() const;
    bool GotoBookmark(uint32_t bookmark);
    RowView CurrentRow() const;
    RowView RowAt(size_t position) const;  // visible row by position

    // ---- editing ----
    // Append adds an empty row at the end and makes it current (insert state);
    // Post keeps it, Cancel removes it. Edit keeps a copy of the current row
    // that Cancel restores. Moving the cursor while editing posts first.
    void Append();
    void Edit();
    void Post();
    void Cancel();
    // Removes the current row. The row that took its place becomes current;
    // after deleting the last row, the new last row is current and Eof is set,
    // so `while (!Eof())` loops that delete visit every row once.
    void Delete();
    // Drops every row, keeps the fields.
    void EmptyDataSet();

    // ---- locate, filter, index ----
    // Moves to the first visible row whose fields equal the values (compared
    // as the field's kind where the text parses as one, else as text).
    bool Locate(std::string_view field, std::string_view value, LocateOptions options = {});
    bool Locate(const std::vector<std::string>& fields, const std::vector<std::string>& values,
                LocateOptions options = {});
    using Filter = std::function<bool(const RowView&)>;
    void SetFilter(Filter filter);        // takes effect while Filtered() is on
    void SetFiltered(bool on);
    bool Filtered() const { return filtered_; }
    bool HasFilter() const { return static_cast<bool>(filter_); }
    // Field names separated by ";", ascending; "" restores insertion order.
    void SetIndexFieldNames(std::string_view names, bool case_insensitive = false);
    const std::string& IndexFieldNames() const { return index_names_; }

    // ---- copying ----
    // Replaces this dataset's fields and rows with a copy of the other's
    // visible rows (in their visible order); the cursor goes to the first row.
    void CopyFrom(const DataSet& other);

    // Takes the fields and rows of a freshly loaded dataset; this dataset's
    // filter and index order stay and apply to the new rows (an index whose
    // fields the new rows lack is dropped).
    void ReplaceContent(DataSet&& loaded);

    // ---- checkpoint ----
    // The rows with their values (deleted rows and rows added since
    // included), the cursor, the editing state and whether the filter is on,
    // kept so that work failing half-way can put the dataset back exactly: a
    // save whose transaction rolled back must leave what it meant to write,
    // so that a retry writes it. Fields, the filter itself and the index
    // order are not kept: the work in between must leave them alone.
    class Checkpoint {
    private:
        friend class DataSet;
        std::vector<uint64_t> cells;
        size_t arena_size = 0;  // texts written since are appended behind it
        std::vector<uint32_t> order, view;
        uint32_t rows_stored = 0;
        size_t stride = 0;
        bool view_dirty = false, filtered = false, eof = true, bof = true;
        DataSetState state = DataSetState::kInactive;
        uint32_t current = UINT32_MAX;
        long pos = -1;
        std::vector<uint64_t> edit_backup;
    };
    Checkpoint TakeCheckpoint() const;
    // Within one opening of the dataset only (not across Close, CreateDataSet
    // or a new load); raises DataSetError where it sees otherwise.
    void RestoreCheckpoint(Checkpoint&& checkpoint);

    // ---- loading (the query layer fills datasets through these) ----
    // Physical row storage: append a row and set its cells directly.
    uint32_t LoadAppendRow();
    void LoadSetInt(uint32_t row, size_t field, int64_t value);
    void LoadSetFloat(uint32_t row, size_t field, double value);
    void LoadSetMoney(uint32_t row, size_t field, Money value);
    void LoadSetDateTime(uint32_t row, size_t field, DateTime value);
    void LoadSetText(uint32_t row, size_t field, std::string_view bytes);
    // Stores the sessions' latin1 bytes (Windows-1252) as UTF-8, without an
    // intermediate string unless a byte of 0x80 to 0x9F is among them.
    void LoadSetLatin1Text(uint32_t row, size_t field, std::string_view latin1);
    void LoadSetNull(uint32_t row, size_t field);
    void LoadReserve(size_t rows, size_t text_bytes);
    // Ends a load: the cursor goes to the first row.
    void LoadFinish();

    // ---- raw access by row id (RowView and Field use these) ----
    bool CellIsNull(uint32_t row, size_t field) const;
    std::string CellAsString(uint32_t row, size_t field) const;
    int64_t CellAsInt(uint32_t row, size_t field) const;
    Money CellAsMoney(uint32_t row, size_t field) const;
    double CellAsFloat(uint32_t row, size_t field) const;
    DateTime CellAsDateTime(uint32_t row, size_t field) const;
    bool CellAsBoolean(uint32_t row, size_t field) const;
    std::string_view CellTextView(uint32_t row, size_t field) const;
    // Whether two rows hold the same value in the field: both null, or the
    // same bytes in a text, the same stored number otherwise (so that the
    // value is written the same way for both).
    bool CellsEqual(uint32_t row_a, uint32_t row_b, size_t field) const;

private:
    friend class Field;

    enum class Storage : uint8_t { kInt, kFloat, kMoney, kDate, kText };
    static Storage StorageOf(const FieldDef& def);

    uint64_t* RowCells(uint32_t row) { return cells_.data() + static_cast<size_t>(row) * stride_; }
    const uint64_t* RowCells(uint32_t row) const { return cells_.data() + static_cast<size_t>(row) * stride_; }
    void SetNullBit(uint32_t row, size_t field, bool null);
    uint64_t StoreText(std::string_view bytes);
    void LoadSetHighLatin1Text(uint32_t row, size_t field, std::string_view latin1);
    uint32_t CurrentRowId() const;
    void RequireActive() const;
    void RequireCurrent() const;
    void BeginWrite();  // puts the current row into edit state when browsing
    void PostIfEditing();
    bool UsesView() const { return (filtered_ && filter_) || !index_fields_.empty(); }
    const std::vector<uint32_t>& Visible() const { return UsesView() ? view_ : order_; }
    // Rebuilds the visible rows and finds the current row again.
    void RebuildView();
    void Resync(long fallback_position);
    void SetPosition(long position);
    void RemoveRow(uint32_t row, long position);
    int CompareRows(uint32_t a, uint32_t b) const;
    bool RowMatches(uint32_t row, const std::vector<size_t>& fields, const std::vector<std::string>& values,
                    LocateOptions options) const;
    uint32_t NewRow();
    bool HasCurrent() const { return current_ != UINT32_MAX; }

    // cell writers used by Field setters (conversions included)
    void WriteString(size_t field, std::string_view value);
    void WriteInt(size_t field, int64_t value);
    void WriteMoney(size_t field, Money value);
    void WriteFloat(size_t field, double value);
    void WriteDateTime(size_t field, DateTime value);
    void WriteBytes(size_t field, std::string_view bytes);
    void WriteNull(size_t field);
    void WriteFrom(size_t field, const DataSet& source, uint32_t source_row, size_t source_field);

    std::vector<FieldDef> fields_;
    std::vector<Storage> storage_;
    size_t stride_ = 0;      // cells per row: one per field, then the null bitmap words
    size_t null_offset_ = 0;

    std::vector<uint64_t> cells_;  // every row ever stored, by row id
    TextArena arena_;              // texts: 4-byte length followed by the bytes
    std::vector<uint32_t> order_;  // live rows in insertion order
    uint32_t rows_stored_ = 0;     // row ids handed out so far

    // Visible rows when a filter or an index is on: order_ filtered and sorted.
    std::vector<uint32_t> view_;
    bool view_dirty_ = false;
    bool filtered_ = false;
    Filter filter_;
    std::string index_names_;
    std::vector<size_t> index_fields_;
    bool index_case_insensitive_ = false;

    DataSetState state_ = DataSetState::kInactive;
    uint32_t current_ = UINT32_MAX;  // row id of the current row
    long pos_ = -1;                  // its position among the visible rows
    bool eof_ = true;
    bool bof_ = true;
    std::vector<uint64_t> edit_backup_;
};

// Read for every value of every reply written, so inline.
inline bool DataSet::CellIsNull(uint32_t row, size_t f) const {
    return (RowCells(row)[null_offset_ + f / 64] >> (f % 64)) & 1;
}

inline std::string_view DataSet::CellTextView(uint32_t row, size_t f) const {
    if (CellIsNull(row, f)) return {};
    if (storage_[f] != Storage::kText) return {};
    uint64_t offset = RowCells(row)[f];
    uint32_t len;
    std::memcpy(&len, arena_.data() + offset, sizeof len);
    return std::string_view(arena_.data() + offset + sizeof len, len);
}

inline bool DataSet::CellsEqual(uint32_t row_a, uint32_t row_b, size_t f) const {
    const bool null = CellIsNull(row_a, f);
    if (null != CellIsNull(row_b, f)) return false;
    if (null) return true;
    if (storage_[f] == Storage::kText) return CellTextView(row_a, f) == CellTextView(row_b, f);
    return RowCells(row_a)[f] == RowCells(row_b)[f];
}

// Formats a double the way the dataset layer shows it: up to 15 significant
// digits, "." as decimal separator, no trailing zeros, "E" exponent for very
// large or small values (10.5, 3, 1E-5).
std::string FormatFloatGeneral(double value);

}  // namespace zelto
