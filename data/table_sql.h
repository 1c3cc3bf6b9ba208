// The data layer's statements about whole tables: a table's column list, an
// empty dataset with a table's columns, a row's soft delete, and the
// server's clock. Table and column names come from the code, never from a
// request; values are quoted.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// The server's answer that the column metadata cache stores.
std::string TableColumnsSql(std::string_view table);
// No row, every column of `table` plus the row-state column "myflagoperacao".
std::string EmptyTableSql(std::string_view table);
// Marks the row whose `key` is `id` deleted (`flag` "1") or back (`flag` "0").
std::string SoftDeleteSql(std::string_view table, std::string_view key, std::string_view flag, std::string_view id);
// The server's date and time, or its date at 00:00, as column "DATA".
const char* ServerNowSql(bool with_time);

}  // namespace zelto
