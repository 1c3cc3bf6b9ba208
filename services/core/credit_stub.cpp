// Placeholder bodies until the operations are written.
#include "services/core/credit.h"

#include <stdexcept>

namespace zelto::core {

// Each of these bodies has the signature declared in credit.h and raises std::logic_error naming
// its function. A caller gets that exception instead of a result.
Money GetCustomerCreditLimit(std::string_view , std::string_view ) { throw std::logic_error("GetCustomerCreditLimit: not built yet"); }

std::string CreditLimitText(Money ) { throw std::logic_error("CreditLimitText: not built yet"); }

// The exception stops the call before any connection is opened or any value is read.
std::string GetGiftVoucherCredit(std::string_view ) { throw std::logic_error("GetGiftVoucherCredit: not built yet"); }

std::string GetCustomerCredit(std::string_view , std::string_view ) { throw std::logic_error("GetCustomerCredit: not built yet"); }

std::string ProcessGiftVoucher(std::string_view , std::string_view , Money ) { throw std::logic_error("ProcessGiftVoucher: not built yet"); }

std::string ProcessCreditVoucher(std::string_view , std::string_view , std::string_view , Money ) { throw std::logic_error("ProcessCreditVoucher: not built yet"); }

Money ParseVoucherAmount(std::string_view ) { throw std::logic_error("ParseVoucherAmount: not built yet"); }


}  // namespace zelto::core
