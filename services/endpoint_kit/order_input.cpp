#include "services/endpoint_kit/order_input.h"

#include <cmath>

#include "data/json_reader.h"

namespace zelto {

namespace {

constexpr size_t kNumberColumnLength = 10;
// The largest whole part a DECIMAL(15,4) column holds.
constexpr double kLargestWholePart = 99999999999.0;

}  // namespace

std::optional<std::string> NormalizeOrderNumber(std::string_view raw) {
    size_t begin = 0, end = raw.size();
    while (begin < end && raw[begin] == ' ') ++begin;
    while (end > begin && raw[end - 1] == ' ') --end;
    const std::string_view number = raw.substr(begin, end - begin);
    size_t characters = 0;
    for (unsigned char c : number) {
        if (c < 0x20 || c == 0x7F) return std::nullopt;
        if ((c & 0xC0) != 0x80) ++characters;  // UTF-8: count lead bytes only
    }
    if (characters > kNumberColumnLength) return std::nullopt;
    return std::string(number);
}

std::optional<Money> WholeQuantity(const nlohmann::ordered_json& value) {
    // Judged as a number first, so that a value past the 64-bit range never
    // reaches the whole-number conversion.
    if (std::fabs(JsonAsNumber(value)) > kLargestWholePart) return std::nullopt;
    const int64_t units = JsonAsInt(value);
    if (units > static_cast<int64_t>(kLargestWholePart) || units < -static_cast<int64_t>(kLargestWholePart))
        return std::nullopt;
    return Money(units);
}

std::optional<Money> DecimalValue(const nlohmann::ordered_json& value) {
    const double number = JsonAsNumber(value);
    if (!std::isfinite(number) || std::fabs(number) > kLargestWholePart + 1) return std::nullopt;
    const Money money = Money::FromDouble(number);
    if (!FitsDecimalColumn(money)) return std::nullopt;
    return money;
}

}  // namespace zelto
