// libFuzzer target for the waiter's body handling: the bodies of "pedido",
// "pedidos", "pagamento" and "fecharmesa" go through the same steps the
// routes take before any SQL (parse, read members, normalise table and tab
// numbers, range-check quantities and amounts). A body may be refused as
// JSON that cannot be read; nothing may crash, and what passes must be what the order
// columns hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/json/json_reader.h"
#include "services/endpoint_kit/order_input.h"

namespace {

using zelto::FitsDecimalColumn;
namespace r = zelto;

void CheckNumber(const nlohmann::ordered_json& body, std::string_view key) {
    const auto number = r::NormalizeOrderNumber(zelto::JsonMemberText(body, key));
    if (!number) return;
    if (!number->empty() && (number->front() == ' ' || number->back() == ' ')) std::abort();
    for (unsigned char c : *number)
        if (c < 0x20) std::abort();
}

void CheckValue(const std::optional<zelto::Money>& value) {
    if (value && !FitsDecimalColumn(*value)) std::abort();
}

void CheckItem(const nlohmann::ordered_json& item) {
    CheckNumber(item, "numeromesa");
    CheckNumber(item, "numerocomanda");
    CheckNumber(item, "mesa");
    zelto::JsonMemberText(item, "produto_id");
    zelto::JsonMemberText(item, "complemento");
    CheckValue(r::WholeQuantity(zelto::JsonMember(item, "quantidade")));
    CheckValue(r::DecimalValue(zelto::JsonMember(item, "quantidade")));
    CheckValue(r::DecimalValue(zelto::JsonMember(item, "amount")));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::ordered_json body;
    try {
        body = zelto::ParseJson(text);
    } catch (const nlohmann::json::exception&) {
        return 0;  // not JSON, nested too deep, or a number past the double range
    }
    if (body.is_array()) {
        for (const auto& item : body) CheckItem(item);
    } else {
        CheckItem(body);
    }
    return 0;
}
