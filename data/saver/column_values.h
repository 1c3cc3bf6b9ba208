// Every value the row-state saver writes, checked against the column it goes
// to before the first statement of a save. Sessions run without a strict SQL
// mode (data/session/session_mode.h), so the server would store a number past
// its column clamped to the column's end, a fraction rounded into a whole
// number (an id that names another record), and a key wider than its column
// cut (then matching another record) - and the save would succeed. Here such
// a value is refused instead, whichever route posted it:
//  - whole-number columns (tinyint to bigint, unsigned or not): a value
//    outside the column's range, or with a fraction;
//  - DECIMAL(p,s): a value whose whole part, once rounded to s decimals half
//    away from zero (as the server rounds it), takes more than p-s digits,
//    and a negative value for an unsigned column; decimals past s are
//    rounded as the server does, not refused;
//  - both: a text that is no plain number ("1,5", "abc"), which the server
//    would store as its leading digits or 0;
//  - key columns (the primary key and the "_id" columns that name other
//    records) of char(N) or varchar(N): a text wider than N characters.
// Free texts are not looked at: peers send long descriptions and rely on the
// cut. Floating-point, date and other columns are left as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "data/dataset/dataset.h"

namespace zelto {

// A value that its column cannot hold as it is; what() is the clear text the
// route answers or logs.
class ColumnValueError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// What the check knows of a column's type ("show columns" spelling, such as
// "int(11)", "int(10) unsigned", "decimal(15,4)", "varchar(36)").
struct ColumnType {
    enum class Kind : uint8_t { kUnchecked, kWhole, kDecimal, kText };
    Kind kind = Kind::kUnchecked;
    std::string spelling;  // as the metadata gives it, for messages
    int64_t min = 0, max = 0;        // kWhole
    int precision = 0, scale = 0;    // kDecimal
    bool is_unsigned = false;        // kDecimal
    size_t width = 0;                // kText
};
ColumnType ParseColumnType(std::string_view type);

// True when a column of that name and metadata key ("PRI" for the primary
// key) holds keys: the primary key and the "_id" columns.
bool IsKeyColumnName(std::string_view name, std::string_view key);

// Keys as the columns count them: characters of the UTF-8 text (the
// sessions' code page holds one byte per character), blanks at the end not
// counted (the columns compare keys padded with blanks, and the server drops
// them past the width without loss).
bool KeyFitsWidth(std::string_view key, size_t width);
// "\"terminal\" tem 58 caracteres; a coluna guarda 50", counted the same way.
std::string KeyWidthRefusal(std::string_view name, std::string_view key, size_t width);

// Raises ColumnValueError naming the column and the value when the value of
// `field` in `row` cannot be stored as it is in the column `name` of type
// `type` (`key`: a key column, IsKeyColumnName); nulls always pass.
void RequireValueFits(std::string_view name, const ColumnType& type, bool key, const RowView& row, size_t field);

}  // namespace zelto
