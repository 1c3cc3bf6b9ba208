// The statements behind what the bridge program downloads
// (load_downloads.cpp): the newest load ids and the company a load belongs
// to. Every outside value (a CNPJ, a load type, a load id) is quoted here, so
// the tests run the very texts the routes run.
#pragma once

#include <string>
#include <string_view>

namespace zelto::bridge {

// The newest load id of the type among every company that shares a price
// table with the company of the CNPJ (column id; null when none). The
// bridge program asks this before it downloads, for every type.
std::string LatestLoadIdByPriceTableSql(std::string_view cnpj, std::string_view tipo);
// The newest terminal load of the CNPJ's own company (column id; null when none).
std::string LatestPdvLoadIdOfCompanySql(std::string_view cnpj);
// The CNPJ of the company that generated the load `id` (column cnpj).
std::string LoadCompanyCnpjSql(std::string_view id);

}  // namespace zelto::bridge
