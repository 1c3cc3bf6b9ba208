// The SQL of the bridge's routes. Every outside value (a CNPJ, a load type, a
// definition's id or code) is quoted here, so the tests run the very texts the
// routes run.
#pragma once

#include <string>
#include <string_view>

namespace zelto::bridge {

// The start page: one row per company and load type with its newest load id
// (columns codigo, nome, cnpj, tipo, carga).
std::string NewestLoadsByCompanySql();
// The "info" page: the ten newest loads, same columns.
std::string RecentLoadsSql();

// The newest load id of the type among every company that shares a price
// table with the company of the CNPJ (column id; null when none). The
// bridge program asks this before it downloads, for every type.
std::string LatestLoadIdByPriceTableSql(std::string_view cnpj, std::string_view tipo);
// The newest terminal load of the CNPJ's own company (column id; null when none).
std::string LatestPdvLoadIdOfCompanySql(std::string_view cnpj);
// The CNPJ of the company that generated the load `id` (column cnpj).
std::string LoadCompanyCnpjSql(std::string_view id);

// The load definition whose id or code is `id`, with a company behind it.
std::string LoadDefinitionSql(std::string_view id);

// The database server's clock (column datetime).
std::string ServerClockSql();

}  // namespace zelto::bridge
