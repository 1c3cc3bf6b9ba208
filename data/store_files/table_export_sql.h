// The table export's statement (table_export.h). The table and key column come
// from the code, never from a request; the key's value is quoted.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// The rows of `table` whose `key_column` is `key_value`; every row when the
// key column is empty.
std::string TableExportRowsSql(std::string_view table, std::string_view key_column, std::string_view key_value);

}  // namespace zelto
