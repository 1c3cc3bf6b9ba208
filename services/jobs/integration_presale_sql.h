// The statements of the integration pre-sale (integration_presale.cpp): a
// pre-sale's header, customer with pet, and lines, by its integration id,
// which enters as a quoted literal.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

// The pre-sales whose integration id is `id`: header (company, seller,
// total), customer with pet, and lines.
std::string PreSaleHeaderSql(std::string_view id);
std::string PreSaleCustomerSql(std::string_view id);
std::string PreSaleLinesSql(std::string_view id);

}  // namespace zelto::jobs
