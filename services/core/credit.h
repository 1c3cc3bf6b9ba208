// Customer credit, gift vouchers and store credit: the credit limit, the
// balances, and the settlements a sale makes of them.
#pragma once

#include <string>
#include <string_view>

#include "util/money.h"

namespace zelto::core {

// The credit still available (0 for a blocked or unknown customer).
Money GetCustomerCreditLimit(std::string_view empresa_id, std::string_view pessoa_id);
// The limit as the route answers it: shortest decimal text in the regional format.
std::string CreditLimitText(Money limit);
std::string GetGiftVoucherCredit(std::string_view cupomvalepresente_id);
std::string GetCustomerCredit(std::string_view pessoa_id, std::string_view empresa_id);
// "Y" or "N|" and the message.
std::string ProcessGiftVoucher(std::string_view cupomvalepresente_id, std::string_view movimentosaida_id, Money valor);
std::string ProcessCreditVoucher(std::string_view pessoa_id, std::string_view empresa_id,
                                 std::string_view movimentosaida_id, Money valor);
// "valor" of the settlement routes: "," or "." as the decimal separator, no
// thousands separator; raises for a text that is no number (the 500 answer).
Money ParseVoucherAmount(std::string_view valor);

}  // namespace zelto::core
