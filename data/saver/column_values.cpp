#include "data/saver/column_values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "util/money.h"
#include "util/text.h"

namespace zelto {

namespace {

// Blanks and control characters at both ends, as the saver trims a text.
std::string_view Trimmed(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

std::string_view WithoutEndBlanks(std::string_view key) {
    const size_t end = key.find_last_not_of(' ');
    return key.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// The numbers inside "(p,s)" or "(n)" right after the type name; missing ones stay as given.
void ReadSizes(std::string_view rest, int& first, int& second) {
    if (rest.empty() || rest.front() != '(') return;
    rest.remove_prefix(1);
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), first);
    if (error != std::errc()) return;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    if (rest.empty() || rest.front() != ',') return;
    rest.remove_prefix(1);
    (void)std::from_chars(rest.data(), rest.data() + rest.size(), second);
}

struct WholeRange {
    std::string_view name;
    int64_t min;
    int64_t max;
    int64_t unsigned_max;
};
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr WholeRange kWholeRanges[] = {
    {"tinyint", -128, 127, 255},
    {"bool", -128, 127, 255},
    {"boolean", -128, 127, 255},
    {"smallint", -32768, 32767, 65535},
    {"mediumint", -8388608, 8388607, 16777215},
    {"int", -2147483648LL, 2147483647LL, 4294967295LL},
    {"integer", -2147483648LL, 2147483647LL, 4294967295LL},
    // Values reach the saver as 64-bit numbers: every one of them >= 0 fits
    // an unsigned bigint.
    {"bigint", std::numeric_limits<int64_t>::min(), kInt64Max, kInt64Max},
};

// A plain decimal number as the server reads a text into a number column
// without losing anything: an optional sign, digits with at most one "."
// among or after them. Commas, exponents and other characters are not read
// by the server as the sender meant.
bool IsPlainNumberText(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    bool digit = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c == '.' && !point) point = true;
        else return false;
    }
    return digit;
}

int64_t PowerOfTen(int exponent) {
    int64_t value = 1;
    for (int i = 0; i < exponent; ++i) value *= 10;
    return value;
}

// True when the value, rounded to the column's decimals half away from
// zero (as the server stores it), fits DECIMAL(precision, scale).
bool FitsDecimal(Money value, const ColumnType& type) {
    int64_t kept = value.Raw();  // in units of the last decimal kept
    int kept_decimals = 4;
    if (type.scale < 4) {
        const int64_t step = PowerOfTen(4 - type.scale);
        const int64_t rest = kept % step;
        kept /= step;
        if (rest * 2 >= step) ++kept;
        else if (rest * 2 <= -step) --kept;
        kept_decimals = type.scale;
    }
    if (type.is_unsigned && kept < 0) return false;
    const int whole_digits = type.precision - type.scale;
    // 10^15 whole units are past every value a 64-bit count of ten-thousandths holds.
    if (whole_digits >= 15) return true;
    if (whole_digits < 0) return false;
    const int64_t limit = PowerOfTen(whole_digits + kept_decimals);
    return kept < limit && kept > -limit;
}

enum class Fit { kFits, kOutOfRange, kFraction, kNotANumber };

Fit WholeFit(int64_t value, const ColumnType& type) {
    return value < type.min || value > type.max ? Fit::kOutOfRange : Fit::kFits;
}

Fit MoneyFit(Money value, const ColumnType& type) {
    if (type.kind == ColumnType::Kind::kDecimal) return FitsDecimal(value, type) ? Fit::kFits : Fit::kOutOfRange;
    if (value.Raw() % Money::kScale != 0) return Fit::kFraction;
    return WholeFit(value.Units(), type);
}

Fit IntegerFit(int64_t value, const ColumnType& type) {
    if (type.kind == ColumnType::Kind::kWhole) return WholeFit(value, type);
    // A whole number is written whole: only its digits before the point count.
    if (type.is_unsigned && value < 0) return Fit::kOutOfRange;
    const int whole_digits = type.precision - type.scale;
    if (whole_digits >= 19) return Fit::kFits;
    if (whole_digits < 0) return Fit::kOutOfRange;
    const int64_t limit = PowerOfTen(whole_digits);
    return value < limit && value > -limit ? Fit::kFits : Fit::kOutOfRange;
}

Fit DoubleFit(double value, const ColumnType& type) {
    if (!std::isfinite(value)) return Fit::kNotANumber;
    if (type.kind == ColumnType::Kind::kWhole) {
        if (std::trunc(value) != value) return Fit::kFraction;
        if (std::fabs(value) >= 9223372036854775808.0) return Fit::kOutOfRange;
        return WholeFit(static_cast<int64_t>(value), type);
    }
    try {
        return MoneyFit(Money::FromDouble(value), type);  // the saver writes four decimals
    } catch (const std::exception&) {
        return Fit::kOutOfRange;  // past what the saver can write at all
    }
}

Fit TextFit(std::string_view text, const ColumnType& type) {
    if (!IsPlainNumberText(text)) return Fit::kNotANumber;
    const std::optional<Money> value = Money::Parse(text);
    if (!value) return Fit::kOutOfRange;  // a plain number past the fixed-point range
    return MoneyFit(*value, type);
}

Fit NumberFit(const ColumnType& type, const RowView& row, size_t field, FieldKind kind) {
    switch (kind) {
        case FieldKind::kText:
        case FieldKind::kMemo: {
            const std::string_view text = Trimmed(row.TextView(field));
            return text.empty() ? Fit::kFits : TextFit(text, type);  // a blank text is written as null
        }
        case FieldKind::kMoney:
        case FieldKind::kDecimal: return MoneyFit(row.AsMoney(field), type);
        case FieldKind::kFloat: return DoubleFit(row.AsFloat(field), type);
        case FieldKind::kInt8:
        case FieldKind::kInt16:
        case FieldKind::kInt32:
        case FieldKind::kAutoInc:
        case FieldKind::kInt64: return IntegerFit(row.AsInt(field), type);
        default: return Fit::kFits;  // booleans (0 or 1), dates, binary objects
    }
}

}  // namespace

ColumnType ParseColumnType(std::string_view spelling) {
    ColumnType type;
    type.spelling = std::string(TrimView(spelling));
    const std::string lower = ToLowerAscii(type.spelling);
    const size_t name_end = lower.find_first_of("( ");
    const std::string_view name = std::string_view(lower).substr(0, name_end);
    const std::string_view rest =
        name_end == std::string::npos ? std::string_view() : std::string_view(lower).substr(name_end);
    const bool is_unsigned = lower.find(" unsigned") != std::string::npos;
    for (const WholeRange& range : kWholeRanges) {
        if (name != range.name) continue;
        type.kind = ColumnType::Kind::kWhole;
        type.min = is_unsigned ? 0 : range.min;
        type.max = is_unsigned ? range.unsigned_max : range.max;
        return type;
    }
    if (name == "decimal" || name == "numeric" || name == "dec" || name == "fixed") {
        type.kind = ColumnType::Kind::kDecimal;
        type.precision = 10;  // the server's DECIMAL without sizes is DECIMAL(10,0)
        type.scale = 0;
        ReadSizes(rest, type.precision, type.scale);
        type.is_unsigned = is_unsigned;
        return type;
    }
    if (name == "varchar" || name == "char") {
        int width = -1, unused = 0;
        ReadSizes(rest, width, unused);
        if (width < 0) return type;
        type.kind = ColumnType::Kind::kText;
        type.width = static_cast<size_t>(width);
    }
    return type;
}

bool IsKeyColumnName(std::string_view name, std::string_view key) {
    return key == "PRI" || (name.size() > 3 && EqualsIgnoreCaseAscii(name.substr(name.size() - 3), "_id"));
}

bool KeyFitsWidth(std::string_view key, size_t width) { return Utf8Length(WithoutEndBlanks(key)) <= width; }

std::string KeyWidthRefusal(std::string_view name, std::string_view key, size_t width) {
    return "\"" + std::string(name) + "\" tem " + std::to_string(Utf8Length(WithoutEndBlanks(key))) +
           " caracteres; a coluna guarda " + std::to_string(width);
}

void RequireValueFits(std::string_view name, const ColumnType& type, bool key, const RowView& row, size_t field) {
    if (type.kind == ColumnType::Kind::kUnchecked || row.IsNull(field)) return;
    const FieldKind kind = row.Owner().FieldDefAt(field).kind;
    if (type.kind == ColumnType::Kind::kText) {
        if (!key || (kind != FieldKind::kText && kind != FieldKind::kMemo)) return;
        const std::string_view text = Trimmed(row.TextView(field));
        if (!KeyFitsWidth(text, type.width)) throw ColumnValueError(KeyWidthRefusal(name, text, type.width));
        return;
    }
    const Fit fit = NumberFit(type, row, field, kind);
    if (fit == Fit::kFits) return;
    const std::string said =
        "\"" + std::string(name) + "\" vale " + row.AsString(field) + "; a coluna " + type.spelling;
    switch (fit) {
        case Fit::kOutOfRange: throw ColumnValueError(said + " não guarda esse valor");
        case Fit::kFraction: throw ColumnValueError(said + " guarda só números inteiros");
        default: throw ColumnValueError(said + " guarda só números");
    }
}

}  // namespace zelto
