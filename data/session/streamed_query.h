// A query whose rows are handed over in parts as they arrive from the server
// (mysql_use_result), for results too large to hold whole: a load file of a
// hundred thousand products is written a few thousand rows at a time, and
// the memory it takes does not grow with the store.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"

namespace zelto {

// The rows of one part unless the caller asks for another number.
inline constexpr size_t kStreamedRowsPerPart = 2048;

// Runs the query on the connection and calls `part` with a dataset that holds
// the result's fields and its next rows, at most `rows_per_part` of them, the
// cursor on the first; the same dataset each time, its rows replaced. The
// first call comes even for a result without rows; a statement without a
// result gives one call with a closed dataset. A connection that is not
// connected calls nothing (as OpenQuery leaves the dataset alone).
//
// The session is busy until the last row is read: `part` must not run
// statements on this connection. A failing query, a fetch that fails
// half-way or an exception from `part` raises, the rest of the result read
// and dropped and the session reset before it is handed out again.
void StreamQuery(std::string_view sql, Connection& connection, const std::function<void(DataSet&)>& part,
                 size_t rows_per_part = kStreamedRowsPerPart);

}  // namespace zelto
