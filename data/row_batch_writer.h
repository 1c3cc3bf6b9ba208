// New rows of one table written many to a statement. The row-state saver
// hands its rows here when every one of them is a new row ("I") and the save
// runs inside a transaction: a post of a hundred thousand lines then costs a
// few hundred round trips instead of one per line, with the same rows, the
// same stamps and flags left on the dataset, and still all or nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/connection.h"
#include "data/dataset.h"
#include "data/saver_statements.h"

namespace zelto {

// The most SQL text one statement carries; well below the server's smallest
// max_allowed_packet of the versions the stores run.
inline constexpr size_t kMaxBatchStatementBytes = size_t{1} << 20;

// Inserts the rows `rows` (row ids of `dataset`, in the order to write them)
// in "insert into T(c1, c2) values (...), (...)" statements of at most
// `max_statement_bytes` (a single row may pass it), after giving each row its
// stamps (one reading of the server's clock for all) and the flag "N", as the
// row-by-row save leaves them. Returns false, having changed nothing, when
// the rows do not all qualify: a row not flagged "I", a dataset without the
// row-state column or without the table's key column, or a column written
// as a bound parameter. A failing statement raises (DatabaseError) with the
// dataset changed: the caller runs this inside a transaction and restores
// the dataset it checkpointed.
bool InsertNewRowsInBatches(DataSet& dataset, const std::vector<uint32_t>& rows, const SaverLayout& layout,
                            Connection& connection, size_t max_statement_bytes = kMaxBatchStatementBytes);

}  // namespace zelto
