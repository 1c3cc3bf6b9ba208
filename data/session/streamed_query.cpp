/*
 * Traces the statement, then hands it to the connection's part-wise query.
 */
#include "data/session/streamed_query.h"

#include "data/session/sql_trace.h"

namespace zelto {

void StreamQuery(std::string_view sql, Connection& connection, const std::function<void(DataSet&)>& part,
                 size_t rows_per_part) {
    // Traced, with pruning, even when the connection turns out not to be connected.
    TraceSql(sql, SqlTrace::kPlain, true);
    if (!connection.Connected()) return;
    connection.QueryInParts(sql, rows_per_part, part);
}

}  // namespace zelto
