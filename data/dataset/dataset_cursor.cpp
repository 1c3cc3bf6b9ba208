// The dataset's cursor, editing states, locate, filter, index order and copy.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/dataset/dataset.h"
#include "data/dataset/value_text.h"
#include "util/text.h"

namespace zelto {

// Throws DataSetError when the dataset is not active; the cursor and editing methods call this
// before touching positions or cells.
void DataSet::RequireActive() const {
    if (!Active()) throw DataSetError("Cannot perform this operation on a closed dataset");
}

void DataSet::RequireCurrent() const {
    RequireActive();
    if (!HasCurrent()) throw DataSetError("Cannot perform this operation on an empty dataset");
}

// Returns the row id under the cursor, not its position; throws if the dataset is inactive or has
// no current row.
uint32_t DataSet::CurrentRowId() const {
    RequireCurrent();
    return current_;
}

// Cell setters call this before writing: from browse it enters edit state so the row's old cells
// are backed up for Cancel, while in edit or insert state the existing backup is kept.
void DataSet::BeginWrite() {
    RequireActive();
    if (state_ == DataSetState::kBrowse) Edit();
}

// Every move first posts a pending edit or insert, so leaving a row commits it; Post may rebuild
// the view, which is why callers read the visible rows only after this call.
void DataSet::PostIfEditing() {
    if (state_ == DataSetState::kEdit || state_ == DataSetState::kInsert) Post();
}

// Keeps pos_ and current_ in step: a position inside the visible rows selects that row id, and
// anything else, including -1, clears the cursor to pos_ -1 and current_ UINT32_MAX. The eof and
// bof flags are left to the caller.
void DataSet::SetPosition(long position) {
    const auto& visible = Visible();
    if (position >= 0 && static_cast<size_t>(position) < visible.size()) {
        pos_ = position;
        current_ = visible[static_cast<size_t>(position)];
    } else {
        pos_ = -1;
        current_ = UINT32_MAX;
    }
}

size_t DataSet::RecordCount() const { return Active() ? Visible().size() : 0; }

// On an empty view SetPosition(0) clears the cursor, so eof_ ends up true together with bof_.
void DataSet::First() {
    RequireActive();
    PostIfEditing();
    SetPosition(0);
    bof_ = true;
    eof_ = Visible().empty();
}

// With n rows the last position is n-1; for n == 0 this passes -1, which clears the cursor, and
// both flags become true.
void DataSet::Last() {
    RequireActive();
    PostIfEditing();
    long n = static_cast<long>(Visible().size());
    SetPosition(n - 1);
    eof_ = true;
    bof_ = n == 0;
}

void DataSet::Next() {
    RequireActive();
    PostIfEditing();
    long n = static_cast<long>(Visible().size());
    // With no current row but rows present and no end reached, Next acts like First instead of
    // stepping to position 1; e.g. pos_ -1 with 3 rows lands on position 0.
    if (pos_ < 0 && n > 0 && !eof_) return First();
    if (pos_ + 1 < n) {
        SetPosition(pos_ + 1);
        eof_ = bof_ = false;
    } else {
        // At the last row the cursor stays put and only eof_ is raised.
        eof_ = true;
    }
}

void DataSet::Prior() {
    RequireActive();
    PostIfEditing();
    // At position 0, or with no current row, the cursor does not move and only bof_ is set.
    if (pos_ > 0) {
        SetPosition(pos_ - 1);
        eof_ = bof_ = false;
    } else {
        bof_ = true;
    }
}

// An inactive or empty dataset reports both ends whatever the stored flags say.
bool DataSet::Eof() const { return !Active() || eof_ || Visible().empty(); }
bool DataSet::Bof() const { return !Active() || bof_ || Visible().empty(); }
// Zero-based position among the visible rows, -1 when there is no current row.
long DataSet::RecNo() const { return pos_; }

void DataSet::MoveTo(size_t position) {
    RequireActive();
    PostIfEditing();
    // Unlike SetPosition, an out-of-range position is rejected here instead of clearing the
    // cursor.
    if (position >= Visible().size()) throw DataSetError("Record position out of range");
    SetPosition(static_cast<long>(position));
    eof_ = bof_ = false;
}

// The bookmark is the row id, not the position, so it still finds its row after the filter or
// index reorders the view; UINT32_MAX means no row.
uint32_t DataSet::Bookmark() const { return current_; }

bool DataSet::GotoBookmark(uint32_t bookmark) {
    RequireActive();
    PostIfEditing();
    const auto& visible = Visible();
    // Linear search over the visible rows; a deleted or filtered-out row returns false without
    // this method moving the cursor.
    auto it = std::find(visible.begin(), visible.end(), bookmark);
    if (it == visible.end()) return false;
    SetPosition(static_cast<long>(it - visible.begin()));
    eof_ = bof_ = false;
    return true;
}

RowView DataSet::CurrentRow() const { return RowView(*this, CurrentRowId()); }

RowView DataSet::RowAt(size_t position) const {
    RequireActive();
    // at() throws std::out_of_range for a bad position rather than a DataSetError.
    return RowView(*this, Visible().at(position));
}

// ---------------------------------------------------------------- editing

void DataSet::Append() {
    RequireActive();
    PostIfEditing();
    // When a view is in use the new row is pushed onto the end of view_ so the cursor can sit on
    // it; the filter and index order are applied only when Post rebuilds the view.
    uint32_t row = NewRow();
    if (UsesView()) view_.push_back(row);
    SetPosition(static_cast<long>(Visible().size()) - 1);
    state_ = DataSetState::kInsert;
    eof_ = bof_ = false;
}

void DataSet::Edit() {
    RequireCurrent();
    // Entering edit twice keeps the first backup, so Cancel returns to the cells as they were
    // before the first change.
    if (state_ == DataSetState::kEdit || state_ == DataSetState::kInsert) return;
    const uint64_t* cells = RowCells(current_);
    // Backs up exactly stride_ cells of the current row, the amount Cancel copies back.
    edit_backup_.assign(cells, cells + stride_);
    state_ = DataSetState::kEdit;
}

void DataSet::Post() {
    // Does nothing outside edit or insert state, so calling Post in browse state has no effect.
    if (state_ != DataSetState::kEdit && state_ != DataSetState::kInsert) return;
    state_ = DataSetState::kBrowse;
    edit_backup_.clear();
    // A posted row takes its place in the index and may leave the filter.
    if (UsesView()) RebuildView();
}

void DataSet::Cancel() {
    // An insert is undone by removing its new row, which also repositions the cursor.
    if (state_ == DataSetState::kInsert) {
        state_ = DataSetState::kBrowse;
        RemoveRow(current_, pos_);
        eof_ = false;
    } else if (state_ == DataSetState::kEdit) {
        // Restores the row's cells byte for byte from the backup taken in Edit.
        std::memcpy(RowCells(current_), edit_backup_.data(), stride_ * sizeof(uint64_t));
        edit_backup_.clear();
        state_ = DataSetState::kBrowse;
    }
}

// Drops a row id from order_, and from view_ when one is used, then puts the cursor at the same
// position so the following row moves under it. Without a view, a position that still points at
// the row avoids searching order_.
void DataSet::RemoveRow(uint32_t row, long position) {
    if (!UsesView() && position >= 0 && static_cast<size_t>(position) < order_.size() && order_[position] == row) {
        order_.erase(order_.begin() + position);
    } else {
        auto it = std::find(order_.begin(), order_.end(), row);
        if (it != order_.end()) order_.erase(it);
        if (UsesView() && position >= 0 && static_cast<size_t>(position) < view_.size() && view_[position] == row)
            view_.erase(view_.begin() + position);
    }
    long n = static_cast<long>(Visible().size());
    if (n == 0) {
        SetPosition(-1);
        eof_ = bof_ = true;
    } else if (position < n) {
        SetPosition(std::max(position, 0L));
        eof_ = false;
        bof_ = position <= 0;
    } else {
        SetPosition(n - 1);
        eof_ = true;
        bof_ = false;
    }
}

void DataSet::Delete() {
    RequireCurrent();
    // Deleting a row still being inserted just cancels the insert; an edit is cancelled first so
    // its backup is dropped and the state is browse before removal.
    if (state_ == DataSetState::kInsert) return Cancel();
    if (state_ == DataSetState::kEdit) Cancel();
    RemoveRow(current_, pos_);
}

void DataSet::EmptyDataSet() {
    RequireActive();
    CreateDataSet();
}

// ---------------------------------------------------------------- locate

bool DataSet::RowMatches(uint32_t row, const std::vector<size_t>& fields, const std::vector<std::string>& values,
                         LocateOptions options) const {
    // All given fields must match. A null cell matches only an empty search value.
    for (size_t k = 0; k < fields.size(); ++k) {
        size_t f = fields[k];
        const std::string& value = values[k];
        if (CellIsNull(row, f)) {
            if (!value.empty()) return false;
            continue;
        }
        bool compared = false, equal = false;
        // Typed comparison first: the search text is parsed as the field's type and compared with
        // the cell's value. When parsing fails, or the field stores text, compared stays false and
        // the text comparison below decides.
        switch (storage_[f]) {
            case Storage::kInt:
                if (fields_[f].kind == FieldKind::kBoolean) {
                    if (auto b = ParseBooleanText(value)) { compared = true; equal = CellAsBoolean(row, f) == *b; }
                } else if (auto i = ParseInt64Text(value)) {
                    compared = true;
                    equal = CellAsInt(row, f) == *i;
                }
                break;
            case Storage::kMoney:
                if (auto m = Money::Parse(value)) { compared = true; equal = CellAsMoney(row, f) == *m; }
                break;
            case Storage::kFloat:
                if (auto d = ParseDoubleText(value)) { compared = true; equal = CellAsFloat(row, f) == *d; }
                break;
            case Storage::kDate:
                if (auto d = ParseDateTimeText(value)) {
                    compared = true;
                    // Dates are compared at millisecond resolution.
                    equal = CellAsDateTime(row, f).TotalMilliseconds() == d->TotalMilliseconds();
                }
                break;
            case Storage::kText: break;
        }
        if (!compared) {
            // stored_owner keeps the formatted string alive behind the string_view; text cells are
            // viewed directly without building a string.
            std::string stored_owner;
            std::string_view stored;
            if (storage_[f] == Storage::kText) {
                stored = CellTextView(row, f);
            } else {
                stored_owner = CellAsString(row, f);
                stored = stored_owner;
            }
            // A partial key compares only the first value.size() characters, e.g. value Jo matches
            // stored John; a stored text shorter than the value is compared whole and so differs.
            if (options.partial_key && stored.size() >= value.size()) stored = stored.substr(0, value.size());
            equal = options.case_insensitive ? EqualsIgnoreCaseAscii(stored, value) : stored == value;
        }
        if (!equal) return false;
    }
    return true;
}

bool DataSet::Locate(std::string_view field, std::string_view value, LocateOptions options) {
    return Locate(std::vector<std::string>{std::string(field)}, std::vector<std::string>{std::string(value)}, options);
}

bool DataSet::Locate(const std::vector<std::string>& fields, const std::vector<std::string>& values,
                     LocateOptions options) {
    RequireActive();
    // Values pair with fields by index, so the counts must be equal.
    if (fields.size() != values.size()) throw DataSetError("Locate needs one value per field");
    PostIfEditing();
    std::vector<size_t> indexes;
    for (auto& f : fields) indexes.push_back(FieldIndex(f));
    const auto& visible = Visible();
    // Scans in visible order, so the first match under the current filter and index wins; when
    // nothing matches, the scan leaves the cursor where it was.
    for (size_t i = 0; i < visible.size(); ++i) {
        if (RowMatches(visible[i], indexes, values, options)) {
            SetPosition(static_cast<long>(i));
            eof_ = bof_ = false;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- filter and index

void DataSet::SetFilter(Filter filter) {
    // Pending edits are posted before the filter changes; the view is rebuilt only when filtering
    // is on, since an unused filter does not affect it.
    if (Active()) PostIfEditing();
    filter_ = std::move(filter);
    if (Active() && filtered_) RebuildView();
}

void DataSet::SetFiltered(bool on) {
    if (Active()) PostIfEditing();
    filtered_ = on;
    if (Active()) RebuildView();
}

void DataSet::SetIndexFieldNames(std::string_view names, bool case_insensitive) {
    if (Active()) PostIfEditing();
    std::vector<size_t> fields;
    // Names are resolved before any member changes, so if FieldIndex throws, the previous index
    // stays in effect.
    for (auto& name : SplitFieldNames(names)) fields.push_back(FieldIndex(name));
    index_names_ = std::string(names);
    index_fields_ = std::move(fields);
    index_case_insensitive_ = case_insensitive;
    if (Active()) RebuildView();
}

// Three-way comparison over the index fields in order, returning -1, 0 or 1; the first field that
// differs decides. Nulls sort before any value and two nulls count as equal.
int DataSet::CompareRows(uint32_t a, uint32_t b) const {
    for (size_t f : index_fields_) {
        bool na = CellIsNull(a, f), nb = CellIsNull(b, f);
        if (na || nb) {
            if (na != nb) return na ? -1 : 1;
            continue;
        }
        uint64_t ca = RowCells(a)[f], cb = RowCells(b)[f];
        int c = 0;
        switch (storage_[f]) {
            case Storage::kInt:
            case Storage::kMoney: {
                // Int and money cells are compared as the signed 64-bit values held in the cell.
                int64_t x = static_cast<int64_t>(ca), y = static_cast<int64_t>(cb);
                c = x < y ? -1 : x > y ? 1 : 0;
                break;
            }
            case Storage::kFloat:
            case Storage::kDate: {
                double x, y;
                // Float and date cells hold a double's bits, read back with memcpy; NaN is neither
                // less nor greater, so it counts as equal.
                std::memcpy(&x, &ca, sizeof x);
                std::memcpy(&y, &cb, sizeof y);
                c = x < y ? -1 : x > y ? 1 : 0;
                break;
            }
            case Storage::kText: {
                std::string_view x = CellTextView(a, f), y = CellTextView(b, f);
                // Folds only ASCII A to Z to lower case, byte by byte; after a common prefix the
                // shorter text sorts first, e.g. ab before ABC.
                if (index_case_insensitive_) {
                    size_t n = std::min(x.size(), y.size());
                    for (size_t i = 0; i < n && c == 0; ++i) {
                        unsigned char p = static_cast<unsigned char>(x[i]), q = static_cast<unsigned char>(y[i]);
                        if (p >= 'A' && p <= 'Z') p += 32;
                        if (q >= 'A' && q <= 'Z') q += 32;
                        c = p < q ? -1 : p > q ? 1 : 0;
                    }
                    if (c == 0) c = x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
                } else {
                    int r = x.compare(y);
                    c = r < 0 ? -1 : r > 0 ? 1 : 0;
                }
                break;
            }
        }
        if (c != 0) return c;
    }
    return 0;
}

void DataSet::RebuildView() {
    // Refills view_ from order_, keeping rows that pass the filter when filtering is on and a
    // filter is set, then sorts by the index; stable_sort keeps order_ sequence among rows with
    // equal keys.
    view_dirty_ = false;
    view_.clear();
    if (UsesView()) {
        view_.reserve(order_.size());
        bool filter = filtered_ && filter_;
        for (uint32_t row : order_)
            if (!filter || filter_(RowView(*this, row))) view_.push_back(row);
        if (!index_fields_.empty())
            std::stable_sort(view_.begin(), view_.end(),
                             [this](uint32_t a, uint32_t b) { return CompareRows(a, b) < 0; });
    }
    // The cursor then follows its row; if that row left the view, the old position is used,
    // clamped.
    Resync(pos_);
}

// Keeps the cursor on current_ while it is visible, searching for it when its position shifted;
// otherwise moves to fallback clamped to 0..n-1, e.g. fallback 7 with 5 rows gives position 4. An
// empty view clears the cursor and sets both flags.
void DataSet::Resync(long fallback) {
    const auto& visible = Visible();
    long n = static_cast<long>(visible.size());
    if (n == 0) {
        SetPosition(-1);
        eof_ = bof_ = true;
        return;
    }
    if (HasCurrent()) {
        if (pos_ >= 0 && pos_ < n && visible[pos_] == current_) return;
        auto it = std::find(visible.begin(), visible.end(), current_);
        if (it != visible.end()) {
            SetPosition(static_cast<long>(it - visible.begin()));
            return;
        }
    }
    SetPosition(std::clamp(fallback, 0L, n - 1));
}

// ---------------------------------------------------------------- copy

void DataSet::ReplaceContent(DataSet&& loaded) {
    // Takes over everything from the loaded dataset except the filter, the filtering flag and the
    // index settings, which are saved here and put back after the move.
    if (&loaded == this) return;
    Filter filter = std::move(filter_);
    bool filtered = filtered_;
    std::string index = index_names_;
    bool index_ci = index_case_insensitive_;
    *this = std::move(loaded);
    filter_ = std::move(filter);
    filtered_ = filtered;
    index_names_ = index;
    index_case_insensitive_ = index_ci;
    // Index names are resolved again against the new fields; if any name is missing, the whole
    // index is dropped rather than partly applied.
    if (Active()) {
        index_fields_.clear();
        for (auto& name : SplitFieldNames(index_names_)) {
            int i = FindFieldIndex(name);
            if (i < 0) { index_fields_.clear(); index_names_.clear(); break; }
            index_fields_.push_back(static_cast<size_t>(i));
        }
        RebuildView();
        current_ = UINT32_MAX;
        First();
    }
}

// Copies the field definitions and other's visible rows, in its visible order, into newly created
// storage; other's filter and index settings are not copied.
void DataSet::CopyFrom(const DataSet& other) {
    if (&other == this) return;
    std::vector<FieldDef> fields = other.fields_;
    Close();
    fields_ = std::move(fields);
    CreateDataSet();
    if (!other.Active()) return;
    // Cells are copied raw below, so the arena is copied whole to keep whatever text data they
    // refer to.
    arena_ = other.arena_;
    const auto& rows = other.Visible();
    cells_.reserve(rows.size() * stride_);
    for (uint32_t source : rows) {
        uint32_t row = NewRow();
        std::memcpy(RowCells(row), other.RowCells(source), stride_ * sizeof(uint64_t));
    }
    LoadFinish();
}

}  // namespace zelto
