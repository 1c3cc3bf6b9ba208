// The one reader of values from outside (JSON members, form fields, path
// parts) for what the database would otherwise cut or clamp in silence.
// Sessions run without a strict SQL mode (data/session/session_mode.h), as the store's
// other programs expect, so a number past its column would be stored clamped,
// a key wider than its column stored cut (and then match another record), a
// zero date stored as no date. Each value is checked here against the column
// it goes to, before any handler logic or SQL; the route turns a refusal into
// its own invalid-value answer. Free texts are not read here: peers send long
// descriptions and rely on the cut. Rows written by the row saver have every
// value checked once more against the table's own column types there
// (data/saver/column_values.h), whichever route filled them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/datetime.h"
#include "util/money.h"

namespace zelto {

// ---------------------------------------------------------------- numbers

enum class NumberRefusal {
    kNone,
    kMissing,      // null, missing, or an empty or blank text
    kNotANumber,   // true/false, lists, objects, texts that are no number, fractions where a whole number goes
    kDoesNotFit,   // a number past what the column holds
};

// Whether a text holding a number ("2.5") is read as that number. Readers of
// devices that send typed JSON keep texts apart from numbers.
enum class NumberTexts { kAccepted, kRefused };

template <class T>
struct EdgeNumber {
    T value{};
    NumberRefusal refusal = NumberRefusal::kNone;
    bool Ok() const { return refusal == NumberRefusal::kNone; }
};

// A DECIMAL(precision, 4) column, the ERP's money and quantity columns.
struct DecimalColumn {
    int precision = 15;
};
inline constexpr DecimalColumn kDecimal15_4{15};

// A whole-number column (or a text column that stores a whole number).
struct WholeColumn {
    int64_t min = std::numeric_limits<int64_t>::min();
    int64_t max = std::numeric_limits<int64_t>::max();
};
inline constexpr WholeColumn kInt32Column{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
inline constexpr WholeColumn kInt64Column{};

// A number for a DECIMAL(p,4) column: JSON numbers, and texts holding one
// (blanks around it allowed, "." as the decimal point) unless refused.
// Digits past the fourth decimal place round half away from zero, as the
// server rounds them.
EdgeNumber<Money> ReadDecimal(const nlohmann::ordered_json& value, DecimalColumn column = kDecimal15_4,
                              NumberTexts texts = NumberTexts::kAccepted);
// A whole number within the column's range; a fraction is not a whole number.
EdgeNumber<int64_t> ReadWholeNumber(const nlohmann::ordered_json& value, WholeColumn column = kInt64Column,
                                    NumberTexts texts = NumberTexts::kAccepted);
// The same readings of a text (a form field or a path part).
EdgeNumber<Money> ReadDecimalText(std::string_view text, DecimalColumn column = kDecimal15_4);
EdgeNumber<int64_t> ReadWholeNumberText(std::string_view text, WholeColumn column = kInt64Column);

// ---------------------------------------------------------------- keys

// A value from outside that its column cannot hold as it is; what() is the
// clear text the route answers or logs.
class EdgeValueError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// True when a key (an id, a terminal name, a CNPJ, a till number) fits its
// column of `width` characters. Cut, a key would name another record. Blanks
// at its end are not counted: the columns compare keys padded with blanks,
// so "001 " names the record "001" does, and the server drops them past the
// width without loss.
bool KeyFits(std::string_view key, size_t width);
// The clear refusal: "\"terminal\" tem 58 caracteres; a coluna guarda 50",
// counted as KeyFits counts.
std::string KeyTooWideText(std::string_view name, std::string_view key, size_t width);
// Raises EdgeValueError with that text when the key does not fit.
void RequireKeyFits(std::string_view name, std::string_view key, size_t width);

// The ERP's ids (GUID texts) are VARCHAR(36).
inline constexpr size_t kIdWidth = 36;

// ---------------------------------------------------------------- dates

// A calendar date the apps send: "yyyy-mm-dd" or "dd/mm/yyyy" naming a day
// that exists (MySQL's zero date "0000-00-00" does not), or empty for no
// date. `ok` is false for anything else.
struct EdgeDate {
    bool ok = false;
    std::optional<DateTime> date;  // empty when the text was empty
};
EdgeDate ReadDateText(std::string_view text);

}  // namespace zelto
