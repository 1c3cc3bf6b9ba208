// Statements whose ":name" parameters take the values of a dataset row,
// run as prepared statements of the MySQL client: the values travel beside
// the SQL text in their own types (blobs byte for byte, texts in the session's
// Latin-1, numbers, dates and times as such) and never become SQL.
#pragma once

#include <mysql.h>

#include <cstdint>
#include <string_view>

#include "data/dataset/dataset.h"
#include "data/saver/saver_statements_sql.h"
#include "data/session/connection.h"

namespace zelto {

// Runs the statement on the connection (connecting it first when it is not
// connected, like ExecuteSQL) and answers the number of affected rows. Each
// parameter takes the value of the row's field of that name (compared without
// regard to case); a name the row lacks raises DataSetError before anything
// runs. A failing statement raises DatabaseError. The text is traced under
// "-logsql" as it was written, with its ":name" parameters.
uint64_t ExecuteWithFieldParameters(Connection& connection, std::string_view sql, const RowView& row);

// The same on a client session of one's own, with the statement already in
// the client's "?" form.
uint64_t ExecuteWithFieldParameters(MYSQL* mysql, const BoundSql& statement, const RowView& row);

}  // namespace zelto
