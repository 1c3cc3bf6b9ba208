// New rows of one table written many to a statement. The row-state saver
// hands its rows here when every one of them is a new row ("I") and the save
// runs inside a transaction: a post of a hundred thousand lines then costs a
// few dozen round trips instead of one per line, with the same rows, the
// same stamps and flags left on the dataset, and still all or nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/dataset/dataset.h"
#include "data/saver/saver_statements_sql.h"
#include "data/session/connection.h"

namespace zelto {

// The most bytes one statement (or one execution with arrays of values)
// carries; a server whose max_allowed_packet is smaller (read when the rows
// are written) lowers it. Larger batches do not make the server any faster,
// and smaller ones let the next batch be made while the server stores one.
inline constexpr size_t kMaxBatchStatementBytes = size_t{1} << 20;

// How the rows travel.
enum class BatchForm : uint8_t {
    // One prepared insert executed with arrays of values where the server
    // takes them (MariaDB), so it reads the statement once and not once per
    // batch; "insert ... values (...), (...)" texts elsewhere, and when
    // "-logsql" saves every statement the program runs.
    kBoundArraysWhereTaken,
    kSqlText,
};

// Inserts the rows `rows` (row ids of `dataset`) in batches of at most
// `max_statement_bytes` (a single row may pass it), after giving each row its
// stamps (one reading of the server's clock for all) and the flag "N", as the
// row-by-row save leaves them.
//
// The rows reach the server in the order of their key when the table's
// primary key is one text column that every row holds, there are at least
// kOrderByKeyFrom rows, and the table has neither a trigger nor an
// auto-increment column (either could see the order): InnoDB then fills its
// index pages in turn instead of splitting pages all over a tree of random
// ids, which roughly halves the server's work on a big post. Otherwise they
// go in the order given. Either way the stored rows are the same.
//
// Returns false, having changed nothing, when the rows do not all qualify: a
// row not flagged "I", a dataset without the row-state column or without the
// table's key column, or a column written as a bound parameter. A failing
// statement raises (DatabaseError) with the dataset changed: the caller runs
// this inside a transaction and restores the dataset it checkpointed.
bool InsertNewRowsInBatches(DataSet& dataset, const std::vector<uint32_t>& rows, const SaverLayout& layout,
                            Connection& connection, size_t max_statement_bytes = kMaxBatchStatementBytes,
                            BatchForm form = BatchForm::kBoundArraysWhereTaken);

inline constexpr size_t kOrderByKeyFrom = 100;

}  // namespace zelto
