/*
 * Builds the table controller's SQL by joining strings. Table names, column names, conditions and
 * order clauses go in exactly as given. Only the cascade key value passes through SqlQuoted.
 */
#include "data/saver/sql_controller_sql.h"

#include "data/dataset/sql_literals.h"
#include "util/text.h"

namespace zelto {

std::string ControllerSelectSql(std::string_view table) {
    return "select cast('N' AS CHAR(1)) myflagoperacao,  t.* from " + std::string(table) + " t ";
}

std::string ControllerOpenSql(std::string_view select, std::string_view condition, std::string_view order) {
    std::string sql(select);
    // The WHERE test searches the uppercased select for the substring, and "where 1=1" is added
    // only when it is absent, so the condition can always be joined with "and".
    if (ToUpperAscii(select).find("WHERE") == std::string::npos) sql += " where 1=1 ";
    if (!condition.empty()) sql += " and " + std::string(condition);
    sql += order;
    return sql;
}

std::string CascadeIdsSql(std::string_view table, std::string_view id_column, std::string_view key_column,
                          std::string_view key_value) {
    return "select " + std::string(id_column) + " id " + "  from " + std::string(table) + " where " +
           std::string(key_column) + "=" + SqlQuoted(key_value);
}

}  // namespace zelto
