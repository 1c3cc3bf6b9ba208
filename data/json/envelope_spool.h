// The dataset envelope of a query of any size (a whole catalogue, every
// person), written as its rows come: a batch of rows at a time into a text
// spool (util/text_spool.h), so the answer's memory stays small and bounded
// whatever the store holds. The text is the one DataSetToJsonText writes for
// the same rows, to the byte.
#pragma once

#include <string_view>

#include "util/text_spool.h"

namespace zelto {

class Connection;

// Runs `sql` on `connection` and writes the envelope of its rows, as
// DataSetToJsonText(rows, name, with_status, title, nulls_as_null,
// with_metadata) would. Raises what the query raises (DatabaseError).
// `memory_limit`: what the text may hold in memory before it goes to a file.
SpooledText QueryToJsonSpool(Connection& connection, std::string_view sql, std::string_view name, bool with_status,
                             std::string_view title, bool nulls_as_null, bool with_metadata,
                             size_t memory_limit = TextSpool::kDefaultMemoryLimit);

}  // namespace zelto
