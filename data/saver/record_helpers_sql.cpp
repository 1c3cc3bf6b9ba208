/*
 * Builds the query for one level of a tree: the "<table>_id" of each row whose parent_id equals
 * the quoted id.
 */
#include "data/saver/record_helpers_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto {

std::string ChildIdsSql(std::string_view table, std::string_view parent_id) {
    return "select " + std::string(table) + "_id" + "  from " + std::string(table) +
           " where (parent_id = " + SqlQuoted(parent_id) + ")";
}

}  // namespace zelto
