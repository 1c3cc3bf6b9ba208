/*
 * Builds the data layer's table statements by joining table and column names unquoted and values
 * through SqlQuoted.
 */
#include "data/session/table_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto {

std::string TableColumnsSql(std::string_view table) { return "show columns from " + std::string(table); }

std::string EmptyTableSql(std::string_view table) {
    // The condition 1<>1 is never true, so the result has every column but no row; the constant
    // 'N' fills the flag column.
    return "select 'N' myflagoperacao, x.*   from " + std::string(table) + " x " + " where (1<>1) ";
}

std::string SoftDeleteSql(std::string_view table, std::string_view key, std::string_view flag, std::string_view id) {
    // Only flag and id pass through SqlQuoted; table and key are spliced in as written.
    return "update " + std::string(table) + "   set flagexcluido = " + SqlQuoted(flag) + " where " + std::string(key) +
           " = " + SqlQuoted(id);
}

const char* ServerNowSql(bool with_time) { return with_time ? "SELECT NOW() DATA;" : "SELECT CURDATE() DATA;"; }

const char* ServerPacketLimitSql() { return "select @@max_allowed_packet"; }

std::string InsertOrderWitnessesSql(std::string_view table) {
    // The name is quoted once and compared as a string in both information_schema lookups; a sum
    // of 0 means neither triggers nor auto-increment columns.
    const std::string name = SqlQuoted(table);
    return "select (select count(*) from information_schema.triggers"
           " where event_object_schema = database() and event_object_table = " + name +
           ") + (select count(*) from information_schema.columns"
           " where table_schema = database() and table_name = " + name + " and extra like '%auto_increment%')";
}

}  // namespace zelto
