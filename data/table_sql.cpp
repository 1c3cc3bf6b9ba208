/*
 * Builds whole-table statements as text; names are inserted as given and only flag and id values
 * are quoted.
 */
#include "data/table_sql.h"

#include "data/sql_literals.h"

namespace zelto {

std::string TableColumnsSql(std::string_view table) { return "show columns from " + std::string(table); }

std::string EmptyTableSql(std::string_view table) {
    // (1<>1) is never true, so only the column layout comes back, with myflagoperacao first.
    return "select 'N' myflagoperacao, x.*   from " + std::string(table) + " x " + " where (1<>1) ";
}

std::string SoftDeleteSql(std::string_view table, std::string_view key, std::string_view flag, std::string_view id) {
    return "update " + std::string(table) + "   set flagexcluido = " + SqlQuoted(flag) + " where " + std::string(key) +
           " = " + SqlQuoted(id);
}

const char* ServerNowSql(bool with_time) { return with_time ? "SELECT NOW() DATA;" : "SELECT CURDATE() DATA;"; }

}  // namespace zelto
