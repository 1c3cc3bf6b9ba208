/*
 * Builds the table export's select as text; only the key value is quoted, while table and column
 * are inserted as given.
 */
#include "data/store_files/table_export_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto {

std::string TableExportRowsSql(std::string_view table, std::string_view key_column, std::string_view key_value) {
    std::string sql = "select * from " + std::string(table) + " where (1=1) ";
    if (!key_column.empty()) sql += " and " + std::string(key_column) + " = " + SqlQuoted(key_value);
    return sql;
}

}  // namespace zelto
