// Query helpers: open a query into a dataset, run a statement, read one value,
// open an empty dataset with a table's columns. Where a helper takes a
// connection, nullptr means the service-wide connection, leased for the call
// (or the one the calling thread's shared transaction holds).
#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"
#include "data/session/filled_statement.h"
#include "data/session/sql_trace.h"

namespace zelto {

// Fills the dataset with all rows of the query. A connection that is not
// connected leaves the dataset as it was, without error. A failing query
// raises DatabaseError and leaves the dataset as it was.
void OpenQuery(DataSet& dataset, std::string_view sql, Connection* connection = nullptr,
               SqlTrace trace = SqlTrace::kPlain);
// The same for a fixed statement (connection.h), and for a fixed text with
// values quoted into it (filled_statement.h).
void OpenQuery(DataSet& dataset, const FixedStatement& statement, Connection* connection = nullptr);
void OpenQuery(DataSet& dataset, const FilledStatement& statement, Connection* connection = nullptr);
// A new dataset filled by OpenQuery.
DataSet QueryToDataSet(std::string_view sql, Connection* connection = nullptr, SqlTrace trace = SqlTrace::kPlain);
// The named field of the first row as text ("" without rows), on the
// service-wide connection. A field the result lacks raises DataSetError.
std::string QueryFieldValue(std::string_view sql, std::string_view field);
// Runs one statement that returns no rows; a connection that is not connected
// is connected first with the settings it holds. Raises DatabaseError.
void ExecuteSQL(std::string_view sql, Connection* connection = nullptr, SqlTrace trace = SqlTrace::kPlain);
// The same for a text the caller gives up (a statement built for the call):
// converted in place, never held twice (Connection::Execute).
void ExecuteOwnedSQL(std::string& sql, Connection* connection, SqlTrace trace);
template <typename Text>
    requires std::same_as<Text, std::string>
void ExecuteSQL(Text&& sql, Connection* connection = nullptr, SqlTrace trace = SqlTrace::kPlain) {
    ExecuteOwnedSQL(sql, connection, trace);
}
// The table's columns behind a first column myflagoperacao ('N'), no rows.
void OpenEmptyTable(DataSet& dataset, std::string_view table, Connection* connection = nullptr);

}  // namespace zelto
