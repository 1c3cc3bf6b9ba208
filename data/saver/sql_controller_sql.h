// The table controller's statements (sql_controller.h): its select over a
// table, that select opened on a condition, and the ids a cascade reaches.
// Table and column names and conditions come from the code, never from a
// request; values are quoted.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// Every column of `table` (as "t") behind the row-state column
// "myflagoperacao" ('N').
std::string ControllerSelectSql(std::string_view table);
// `select` narrowed by `condition` (an SQL condition, none when empty) and
// followed by `order` (an ORDER BY clause or nothing).
std::string ControllerOpenSql(std::string_view select, std::string_view condition, std::string_view order);
// Column "id": the `id_column` of the rows of `table` whose `key_column` is
// `key_value`.
std::string CascadeIdsSql(std::string_view table, std::string_view id_column, std::string_view key_column,
                          std::string_view key_value);

}  // namespace zelto
