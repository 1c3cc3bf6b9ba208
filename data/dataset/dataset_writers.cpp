// Writing a dataset's cells: the edit writers behind Field::Set*, which
// convert a value to the column's storage, and the loader's setters, which
// take values already in that storage straight from a result.
#include "data/dataset/dataset.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "data/dataset/value_text.h"
#include "util/copy_bytes.h"
#include "util/text.h"
#include "util/windows1252.h"

namespace zelto {

// ---------------------------------------------------------------- writers

void DataSet::WriteNull(size_t f) {
    // Zeroes the cell as well as setting its null bit, so a null cell never keeps an old offset or
    // number.
    uint32_t row = CurrentRowId();
    RowCells(row)[f] = 0;
    SetNullBit(row, f, true);
}

void DataSet::WriteBytes(size_t f, std::string_view bytes) {
    // Non-text storage sends the bytes to WriteString to be parsed. WriteString sends text storage
    // back here, and since each side checks the opposite case, the two never loop. The cell holds
    // the arena offset that StoreText returns.
    if (storage_[f] != Storage::kText) return WriteString(f, bytes);
    uint32_t row = CurrentRowId();
    uint64_t offset = StoreText(bytes);
    RowCells(row)[f] = offset;
    SetNullBit(row, f, false);
}

void DataSet::WriteString(size_t f, std::string_view v) {
    const FieldDef& def = fields_[f];
    // Throws DataSetError naming the text and the field and never returns, so each dereference
    // after a failed check below is unreachable.
    auto fail = [&](const char* what) {
        throw DataSetError("'" + std::string(v) + "' is not a valid " + what + " (field '" + def.name + "')");
    };
    Storage s = storage_[f];
    if (s == Storage::kText) return WriteBytes(f, v);
    // An empty text clears a non-text field.
    if (TrimView(v).empty()) return WriteNull(f);
    // The kind is checked before the storage, so words such as "yes" or "sim" parse as a boolean
    // instead of failing as numbers, and WriteInt then stores 1 or 0.
    if (def.kind == FieldKind::kBoolean) {
        auto b = ParseBooleanText(v);
        if (!b) fail("boolean value");
        return WriteInt(f, *b ? 1 : 0);
    }
    // Each parser returns nullopt on bad text and fail raises the error; a good value goes to the
    // typed writer for this storage.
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
        // Text storage has already returned above; the case only completes the switch.
        case Storage::kText: break;
    }
}

void DataSet::WriteInt(size_t f, int64_t v) {
    uint32_t row = CurrentRowId();
    uint64_t* cells = RowCells(row);
    switch (storage_[f]) {
        // A boolean field keeps any nonzero value as 1, so 5 is stored as 1.
        case Storage::kInt: cells[f] = static_cast<uint64_t>(fields_[f].kind == FieldKind::kBoolean ? (v != 0) : v); break;
        case Storage::kMoney:
            try {
                // Money(v) raises overflow_error when the whole units do not fit at its scale, and
                // that is reported as the field's range error.
                cells[f] = static_cast<uint64_t>(Money(v).Raw());
            } catch (const std::overflow_error&) {
                throw DataSetError("value out of range for field '" + fields_[f].name + "'");
            }
            break;
        case Storage::kFloat:
        // Float and date cells hold a double's bit pattern; for a date the number is the day count
        // that WriteDateTime also stores.
        case Storage::kDate: cells[f] = std::bit_cast<uint64_t>(static_cast<double>(v)); break;
        // WriteBytes sets the null bit itself, so returning here skips the SetNullBit below.
        case Storage::kText: return WriteBytes(f, std::to_string(v));
    }
    SetNullBit(row, f, false);
}

void DataSet::WriteMoney(size_t f, Money v) {
    uint32_t row = CurrentRowId();
    uint64_t* cells = RowCells(row);
    switch (storage_[f]) {
        case Storage::kInt: {
            // Rounds half away from zero: a raw value of 2.5 * kScale gives units 2 and rest
            // kScale / 2, so 3; the negative case gives -3.
            int64_t raw = v.Raw(), units = raw / Money::kScale, rest = raw % Money::kScale;
            if (rest * 2 >= Money::kScale) ++units;
            else if (rest * 2 <= -Money::kScale) --units;
            cells[f] = static_cast<uint64_t>(fields_[f].kind == FieldKind::kBoolean ? (units != 0) : units);
            break;
        }
        case Storage::kMoney: cells[f] = static_cast<uint64_t>(v.Raw()); break;
        case Storage::kFloat:
        case Storage::kDate: cells[f] = std::bit_cast<uint64_t>(v.ToDouble()); break;
        case Storage::kText: return WriteBytes(f, v.ToString());
    }
    SetNullBit(row, f, false);
}

void DataSet::WriteFloat(size_t f, double v) {
    uint32_t row = CurrentRowId();
    uint64_t* cells = RowCells(row);
    switch (storage_[f]) {
        case Storage::kInt: {
            if (fields_[f].kind == FieldKind::kBoolean) {
                // A boolean field rounds first, so 0.4 is stored as false and 0.6 as true.
                cells[f] = std::llround(v) != 0 ? 1 : 0;
                break;
            }
            // A whole-number field takes whole numbers only: rounded, 2.6
            // would be stored as 3, another number (an id of another record).
            if (!std::isfinite(v) || std::trunc(v) != v)
                throw DataSetError(FormatFloatGeneral(v) + " is not a whole number (field '" + fields_[f].name + "')");
            // A double of magnitude 2^63 or more would overflow the int64_t cast below, which is
            // undefined, so it is refused here.
            if (std::fabs(v) >= 9223372036854775808.0)
                throw DataSetError("value out of range for field '" + fields_[f].name + "'");
            cells[f] = static_cast<uint64_t>(static_cast<int64_t>(v));
            break;
        }
        case Storage::kMoney:
            try {
                // Any exception from FromDouble, for a value too large or not finite, is reported
                // as the field's range error.
                cells[f] = static_cast<uint64_t>(Money::FromDouble(v).Raw());
            } catch (const std::exception&) {
                throw DataSetError("value out of range for field '" + fields_[f].name + "'");
            }
            break;
        case Storage::kFloat:
        case Storage::kDate: cells[f] = std::bit_cast<uint64_t>(v); break;
        case Storage::kText: return WriteBytes(f, FormatFloatGeneral(v));
    }
    SetNullBit(row, f, false);
}

void DataSet::WriteDateTime(size_t f, DateTime v) {
    uint32_t row = CurrentRowId();
    uint64_t* cells = RowCells(row);
    switch (storage_[f]) {
        // An integer field keeps only the whole days, truncated toward zero, so 45000.75 is stored
        // as 45000 and the time of day is lost.
        case Storage::kInt: cells[f] = static_cast<uint64_t>(static_cast<int64_t>(std::trunc(v.Days()))); break;
        case Storage::kMoney: cells[f] = static_cast<uint64_t>(Money::FromDouble(v.Days()).Raw()); break;
        case Storage::kFloat:
        case Storage::kDate: cells[f] = std::bit_cast<uint64_t>(v.Days()); break;
        // Text storage always receives the full date-time form, whatever the field's kind.
        case Storage::kText: return WriteBytes(f, FormatDateTimeValue(v, FieldKind::kDateTime));
    }
    SetNullBit(row, f, false);
}

void DataSet::WriteFrom(size_t f, const DataSet& src, uint32_t src_row, size_t sf) {
    // A null source cell stays null in the target, whatever the two storages are.
    if (src.CellIsNull(src_row, sf)) return WriteNull(f);
    if (storage_[f] == Storage::kText) {
        // Text to text copies the stored bytes as they are; any other source storage goes through
        // its text form.
        if (src.storage_[sf] == Storage::kText) return WriteBytes(f, src.CellTextView(src_row, sf));
        return WriteBytes(f, src.CellAsString(src_row, sf));
    }
    // Otherwise the source's own typed value goes to the matching writer, which converts it to the
    // target storage.
    switch (src.storage_[sf]) {
        case Storage::kInt: return WriteInt(f, src.CellAsInt(src_row, sf));
        case Storage::kMoney: return WriteMoney(f, src.CellAsMoney(src_row, sf));
        case Storage::kFloat: return WriteFloat(f, src.CellAsFloat(src_row, sf));
        case Storage::kDate: return WriteDateTime(f, src.CellAsDateTime(src_row, sf));
        // A text source cell going into a non-text field is parsed by WriteString and throws when
        // the text does not fit the field.
        case Storage::kText: return WriteString(f, src.CellTextView(src_row, sf));
    }
}

// ---------------------------------------------------------------- loading

uint32_t DataSet::LoadAppendRow() {
    RequireActive();
    uint32_t row = NewRow();
    // Only marks the view as stale, so LoadFinish rebuilds it once after all the rows instead of
    // after each one.
    if (UsesView()) view_dirty_ = true;
    return row;
}

uint32_t DataSet::NewRow() {
    uint32_t row = rows_stored_++;
    // A row is stride_ words: the field cells first, then from null_offset_ the null bitmap words,
    // all zeroed before the bits are set.
    cells_.resize(cells_.size() + stride_, 0);
    uint64_t* cells = RowCells(row);
    for (size_t w = 0; w < stride_ - null_offset_; ++w) {
        // Every field starts null. A full word gets all 64 bits, and the last word gets only the
        // bits that remain: with 70 fields, the second word is 0x3F.
        size_t bits = std::min<size_t>(64, fields_.size() - w * 64);
        cells[null_offset_ + w] = bits == 64 ? ~uint64_t{0} : ((uint64_t{1} << bits) - 1);
    }
    // The new row id goes at the end of order_.
    order_.push_back(row);
    return row;
}

void DataSet::LoadSetInt(uint32_t row, size_t f, int64_t v) {
    // The Load setters store values already in the column's storage without any conversion; the
    // caller has to pass the kind that matches the field's storage.
    RowCells(row)[f] = static_cast<uint64_t>(v);
    SetNullBit(row, f, false);
}

void DataSet::LoadSetFloat(uint32_t row, size_t f, double v) {
    RowCells(row)[f] = std::bit_cast<uint64_t>(v);
    SetNullBit(row, f, false);
}

void DataSet::LoadSetMoney(uint32_t row, size_t f, Money v) {
    RowCells(row)[f] = static_cast<uint64_t>(v.Raw());
    SetNullBit(row, f, false);
}

void DataSet::LoadSetDateTime(uint32_t row, size_t f, DateTime v) {
    RowCells(row)[f] = std::bit_cast<uint64_t>(v.Days());
    SetNullBit(row, f, false);
}

void DataSet::LoadSetText(uint32_t row, size_t f, std::string_view bytes) {
    RowCells(row)[f] = StoreText(bytes);
    SetNullBit(row, f, false);
}

void DataSet::LoadSetLatin1Text(uint32_t row, size_t f, std::string_view latin1) {
    const size_t n = latin1.size();
    // Bytes below 0x80 are the same in latin1 and UTF-8, so ASCII text is copied as it is. A text
    // with any higher byte takes the converting path.
    if (!IsAscii(latin1)) return LoadSetHighLatin1Text(row, f, latin1);
    // Most texts: stored as they are.
    const uint64_t offset = arena_.size();
    const uint32_t len = static_cast<uint32_t>(n);
    const char* from = latin1.data();
    // The stored text is a 4-byte length followed by the bytes, and the cell points at the length.
    // Passing &from keeps the source pointer valid if it points into the arena and the arena
    // moves.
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
    // Reserves 4 + 2n bytes, the room for n bytes that each take two: for "café" (4 bytes), 12 are
    // reserved and 9 are used.
    char* const start = arena_.Extend(sizeof(uint32_t) + 2 * latin1.size(), &from) + sizeof(uint32_t);
    // The view is pointed again at from, which Extend may have moved along with the arena.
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
            LoadSetText(row, f, Windows1252ToUtf8(latin1));
            return;
        } else {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    const uint32_t len = static_cast<uint32_t>(out - start);
    // The length is known only after conversion, so it is written into the 4 bytes left before the
    // text.
    std::memcpy(start - sizeof len, &len, sizeof len);
    // Gives back the unused part of the worst-case room.
    arena_.truncate(offset + sizeof len + len);
    RowCells(row)[f] = offset;
    SetNullBit(row, f, false);
}

void DataSet::LoadSetNull(uint32_t row, size_t f) {
    RowCells(row)[f] = 0;
    SetNullBit(row, f, true);
}

void DataSet::LoadReserve(size_t rows, size_t text_bytes) {
    // Grows the capacities once for the rows and text to come, so the appends during the load do
    // not reallocate: rows times stride_ cell words.
    cells_.reserve(cells_.size() + rows * stride_);
    order_.reserve(order_.size() + rows);
    arena_.reserve(arena_.size() + text_bytes);
}

void DataSet::LoadFinish() {
    // Rebuilds the view only when LoadAppendRow marked it, then resets the current row so that
    // First() positions the dataset on its first row.
    if (view_dirty_) RebuildView();
    current_ = UINT32_MAX;
    First();
}

}  // namespace zelto
