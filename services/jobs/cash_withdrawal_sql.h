// The statements of the cash-withdrawal settings (cash_withdrawal.cpp): each
// company's flag and credit limit, and the flag's toggle. Every value from a
// request enters as a quoted literal.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

std::string CashWithdrawalSettingsSql();
std::string ToggleCashWithdrawalSql(std::string_view pessoaempresa_id);

}  // namespace zelto::jobs
