#include "services/endpoint_kit/order_input.h"

#include "data/dataset/sql_literals.h"
#include "services/endpoint_kit/edge_values.h"

namespace zelto {

namespace {

constexpr size_t kNumberColumnLength = 10;

// A missing member (or an empty text) reads as 0, as the waiter's app has
// always sent it; what is no number or does not fit the column is refused.
std::optional<Money> ZeroWhenMissing(const EdgeNumber<Money>& number) {
    if (number.refusal == NumberRefusal::kMissing) return Money();
    if (!number.Ok()) return std::nullopt;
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
    const auto quantity = ZeroWhenMissing(ReadDecimal(value));
    if (!quantity) return std::nullopt;
    return Money(quantity->Units());  // the one-item route counts whole units
}

std::optional<Money> DecimalValue(const nlohmann::ordered_json& value) { return ZeroWhenMissing(ReadDecimal(value)); }

}  // namespace zelto
