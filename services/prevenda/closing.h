// What the pre-sale's last steps share: their refusal texts and the receipt
// built on a connection the caller holds, so that closing a pre-sale or
// copying it into an order answers with the receipt of what its own
// transaction wrote, without a second database session.
#pragma once

#include <string>
#include <string_view>

#include "data/session/connection.h"

namespace zelto::prevenda {

inline constexpr std::string_view kPreSaleOnAnotherDevice = "Esta pré-venda está aberta em outro dispositivo";
// The pre-sale's id already names an order it did not write (a waiter
// table's, whose closing wrote this pre-sale): copying would overwrite it.
inline constexpr std::string_view kPreSaleHasOrder = "Esta pré-venda já tem um pedido";

// The receipt text of BuildPreSaleReceipt, read on `connection`.
std::string BuildPreSaleReceipt(std::string_view prevenda_id, Connection& connection);

}  // namespace zelto::prevenda
