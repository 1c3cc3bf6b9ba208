// Products, people and store pages: the banner, the app version, people and
// their company links, addresses by CEP, print layouts, product lookups by
// code, data collection, recent users, the product detail and its page,
// service rosters, today's remote releases and the pre-sales at the
// checkout. Every operation takes texts and returns its whole reply text.
#pragma once

#include <string>
#include <string_view>

namespace zelto::core {

std::string CoreHomePage();
std::string GetSystemVersion(std::string_view app);
std::string GetPerson(std::string_view id);
std::string GetPersonCompany(std::string_view pessoa, std::string_view empresa);
std::string GetAddressByCep(std::string_view cep);
std::string ListLayouts(std::string_view iddocumento);
std::string GetLayoutTemplate(std::string_view layout_id);
std::string FindProductByCode(std::string_view codigo);
std::string GetDataCollection(std::string_view codigo);
std::string GetRecentUsers();
std::string GetProductDetail(std::string_view produto_id);
std::string ProductDetailPage(std::string_view produto_id);
std::string GetServiceRoster(std::string_view data, std::string_view escalaservico_id, std::string_view empresa_id);
std::string GetTodaysRemoteReleases();
std::string GetPreSalesForCheckout();

}  // namespace zelto::core
