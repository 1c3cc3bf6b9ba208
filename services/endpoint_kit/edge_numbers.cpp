// Numbers from outside, checked against the column they go to.
#include <charconv>
#include <cmath>
#include <system_error>

#include "services/endpoint_kit/edge_values.h"
#include "util/text.h"

namespace zelto {

namespace {

using Json = nlohmann::ordered_json;

// A refusal carries a zero value of T together with the reason.
template <class T>
EdgeNumber<T> Refused(NumberRefusal why) {
    return {T{}, why};
}

// The whole units a DECIMAL(p,4) column holds: 10^(p-4), exclusive.
double WholeUnitLimit(DecimalColumn column) { return std::pow(10.0, column.precision - 4); }

// FitsDecimalColumn, applied to the fixed-point value, has the final say on every accepted
// decimal.
EdgeNumber<Money> Fitted(Money value, DecimalColumn column) {
    if (!FitsDecimalColumn(value, column.precision)) return Refused<Money>(NumberRefusal::kDoesNotFit);
    return {value, NumberRefusal::kNone};
}

EdgeNumber<Money> DecimalOfDouble(double number, DecimalColumn column) {
    if (!std::isfinite(number)) return Refused<Money>(NumberRefusal::kNotANumber);
    // Judged as a floating value first: the fixed-point conversion is only
    // asked about values near the column's range.
    if (std::fabs(number) >= WholeUnitLimit(column) + 1) return Refused<Money>(NumberRefusal::kDoesNotFit);
    // Example with precision 10: the limit is 10^6, so 1000000.5 passes the floating check above
    // and is then judged by Fitted, while 2000000.0 is refused before any conversion.
    return Fitted(Money::FromDouble(number), column);
}

// The bound is exclusive on both signs: with precision 10, 999999 goes on to Fitted, while 1000000
// and -1000000 are refused.
EdgeNumber<Money> DecimalOfWhole(int64_t units, DecimalColumn column) {
    const double limit = WholeUnitLimit(column);
    if (static_cast<double>(units) >= limit || static_cast<double>(units) <= -limit)
        return Refused<Money>(NumberRefusal::kDoesNotFit);
    return Fitted(Money(units), column);
}

// True when the whole text is a finite floating-point number: a text that is a
// number but not a Money tells a number too big from no number at all.
bool IsNumberText(std::string_view text) {
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (end != text.data() + text.size()) return false;
    // An out-of-range result still means the text is a number, so "1e400" yields kDoesNotFit while
    // "abc" or "12x" yields kNotANumber.
    return error == std::errc::result_out_of_range || (error == std::errc() && std::isfinite(number));
}

// Both column bounds are inclusive.
EdgeNumber<int64_t> WholeInRange(int64_t value, WholeColumn column) {
    if (value < column.min || value > column.max) return Refused<int64_t>(NumberRefusal::kDoesNotFit);
    return {value, NumberRefusal::kNone};
}

}  // namespace

// Surrounding blanks are ignored. Money::Parse is tried first, and IsNumberText is asked only to
// pick the reason when parsing fails.
EdgeNumber<Money> ReadDecimalText(std::string_view text, DecimalColumn column) {
    const std::string_view trimmed = TrimView(text);
    if (trimmed.empty()) return Refused<Money>(NumberRefusal::kMissing);
    if (const auto money = Money::Parse(trimmed)) return Fitted(*money, column);
    return Refused<Money>(IsNumberText(trimmed) ? NumberRefusal::kDoesNotFit : NumberRefusal::kNotANumber);
}

EdgeNumber<Money> ReadDecimal(const Json& value, DecimalColumn column, NumberTexts texts) {
    switch (value.type()) {
        case Json::value_t::null: return Refused<Money>(NumberRefusal::kMissing);
        case Json::value_t::number_integer: return DecimalOfWhole(value.get<int64_t>(), column);
        // An unsigned value above the int64 maximum is refused before it is converted, so the
        // conversion never wraps to a negative number.
        case Json::value_t::number_unsigned: {
            const uint64_t units = value.get<uint64_t>();
            if (units > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return Refused<Money>(NumberRefusal::kDoesNotFit);
            return DecimalOfWhole(static_cast<int64_t>(units), column);
        }
        case Json::value_t::number_float: return DecimalOfDouble(value.get<double>(), column);
        case Json::value_t::string:
            // With kRefused, a quoted number such as "12.5" is refused as not a number, even when
            // its text would parse.
            if (texts == NumberTexts::kRefused) return Refused<Money>(NumberRefusal::kNotANumber);
            return ReadDecimalText(value.get_ref<const std::string&>(), column);
        default: return Refused<Money>(NumberRefusal::kNotANumber);  // booleans, lists, objects
    }
}

EdgeNumber<int64_t> ReadWholeNumberText(std::string_view text, WholeColumn column) {
    std::string_view trimmed = TrimView(text);
    if (trimmed.empty()) return Refused<int64_t>(NumberRefusal::kMissing);
    // std::from_chars does not accept a leading '+', so one is removed here. A lone "+" is left
    // empty and is refused just below; "++5" still fails.
    if (trimmed.front() == '+') trimmed.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (end != trimmed.data() + trimmed.size() || trimmed.empty())
        return Refused<int64_t>(NumberRefusal::kNotANumber);
    // For an out-of-range integer, from_chars still consumes all the digits, so this case gets
    // past the end check above and is told apart here.
    if (error == std::errc::result_out_of_range) return Refused<int64_t>(NumberRefusal::kDoesNotFit);
    if (error != std::errc()) return Refused<int64_t>(NumberRefusal::kNotANumber);
    return WholeInRange(value, column);
}

EdgeNumber<int64_t> ReadWholeNumber(const Json& value, WholeColumn column, NumberTexts texts) {
    switch (value.type()) {
        case Json::value_t::null: return Refused<int64_t>(NumberRefusal::kMissing);
        case Json::value_t::number_integer: return WholeInRange(value.get<int64_t>(), column);
        case Json::value_t::number_unsigned: {
            const uint64_t number = value.get<uint64_t>();
            if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return Refused<int64_t>(NumberRefusal::kDoesNotFit);
            return WholeInRange(static_cast<int64_t>(number), column);
        }
        case Json::value_t::number_float: {
            // 45.0 is a whole number; 2.5 is not. 2^63 is past every column.
            const double number = value.get<double>();
            if (!std::isfinite(number) || std::trunc(number) != number)
                return Refused<int64_t>(NumberRefusal::kNotANumber);
            // The range check comes before static_cast, because converting a double outside
            // int64's range is undefined behaviour; -2^63 is refused along with 2^63.
            if (std::fabs(number) >= 9223372036854775808.0) return Refused<int64_t>(NumberRefusal::kDoesNotFit);
            return WholeInRange(static_cast<int64_t>(number), column);
        }
        case Json::value_t::string:
            if (texts == NumberTexts::kRefused) return Refused<int64_t>(NumberRefusal::kNotANumber);
            return ReadWholeNumberText(value.get_ref<const std::string&>(), column);
        default: return Refused<int64_t>(NumberRefusal::kNotANumber);  // booleans, lists, objects
    }
}

}  // namespace zelto
