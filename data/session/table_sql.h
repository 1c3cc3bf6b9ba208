// The data layer's statements about whole tables: a table's column list, an
// empty dataset with a table's columns, a row's soft delete, what sees a
// table's insert order, and the server's clock and packet limit. Table and column names come from the code, never from a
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
// The longest statement the server takes (its max_allowed_packet), one number.
const char* ServerPacketLimitSql();
// One number: the triggers on `table` (a plain name, in the session's
// database) and its auto-increment columns, the things that see the order
// rows are inserted in.
std::string InsertOrderWitnessesSql(std::string_view table);

}  // namespace zelto
