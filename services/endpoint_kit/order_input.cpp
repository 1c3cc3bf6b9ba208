#include "services/endpoint_kit/order_input.h"

#include "data/dataset/sql_literals.h"
#include "services/endpoint_kit/edge_values.h"

namespace zelto {

namespace {

constexpr size_t kNumberColumnLength = 10;

// What a write adds to an order: a quantity or an amount above zero that
// fits its column. A missing member, zero or less, no number or too big a
// one is refused, as the pre-sale app refuses its quantities: a line of no or
// negative quantity would lower the bill, a payment of none or a negative one
// would hide the card's real amount.
std::optional<Money> AboveZero(const EdgeNumber<Money>& number) {
    if (!number.Ok() || number.value <= Money()) return std::nullopt;
    return number.value;
}

}  // namespace

std::optional<std::string> NormalizeOrderNumber(std::string_view raw) {
    size_t begin = 0, end = raw.size();
    while (begin < end && raw[begin] == ' ') ++begin;
    while (end > begin && raw[end - 1] == ' ') --end;
    const std::string_view number = raw.substr(begin, end - begin);
    for (unsigned char c : number)
        if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (!KeyFits(number, kNumberColumnLength)) return std::nullopt;
    return StoredText(number);
}

std::optional<Money> WholeQuantity(const nlohmann::ordered_json& value) {
    const auto quantity = AboveZero(ReadDecimal(value));
    if (!quantity) return std::nullopt;
    // The one-item route counts whole units: what is left of a fraction below 1 is none.
    return AboveZero({Money(quantity->Units()), NumberRefusal::kNone});
}

std::optional<Money> DecimalValue(const nlohmann::ordered_json& value) { return AboveZero(ReadDecimal(value)); }

}  // namespace zelto
