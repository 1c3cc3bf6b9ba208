// The SQL texts behind the employee app's record routes (records.cpp). Every
// value from a request enters them as a quoted literal.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

// Every person that is not deleted, with the name, state and IBGE code of
// its city.
std::string PeopleSql();
// The lines of the orders whose number is the number of the order with the
// highest total.
std::string HighestOrderSql();
// The orders taken since the app's first day, newest first.
std::string TableOrdersSql();
// The list that the app's forms pick from for `tabela` (matched exactly, case
// included); empty for any other name.
std::string LookupTableSql(std::string_view tabela);

}  // namespace zelto::jobs
