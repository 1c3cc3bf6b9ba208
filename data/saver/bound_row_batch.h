// New rows of one table sent as one prepared insert with arrays of values
// (the MariaDB client's bulk execution): the server reads the statement once
// instead of once per batch, and the values travel as the texts the SQL
// literals would carry, so the stored rows are the same as from the SQL text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/dataset/dataset.h"
#include "data/saver/saver_statements_sql.h"
#include "data/session/connection.h"

namespace zelto {

// Inserts the rows `rows` of `dataset` in that order, as many to an execution
// as fit `max_packet_bytes` (a single row may pass it), on the connected
// `connection`, the next batch made while the server stores the one before.
// Returns false, having stored nothing, when the server cannot take arrays
// of values (MySQL, MariaDB before 10.2, a server that logs statements rather
// than rows). A failing execution raises DatabaseError, leaving the rows of
// earlier executions to the caller's transaction. The columns must not be
// written as parameters (InsertTakesParameters false).
bool InsertRowsWithBoundArrays(const DataSet& dataset, const std::vector<uint32_t>& rows, const SaverLayout& layout,
                               Connection& connection, size_t max_packet_bytes);

}  // namespace zelto
