// The statements of the operators' pages (home_pages.cpp): the companies'
// newest loads by type and the ten newest loads.
#pragma once

#include <string>

namespace zelto::bridge {

// The start page: one row per company and load type with its newest load id
// (columns codigo, nome, cnpj, tipo, carga).
std::string NewestLoadsByCompanySql();
// The "info" page: the ten newest loads, same columns.
std::string RecentLoadsSql();

}  // namespace zelto::bridge
