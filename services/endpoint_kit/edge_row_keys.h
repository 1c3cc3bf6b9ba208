// Keys of rows posted whole (a table and its rows as JSON): every key column
// of the table (its primary key and the "_id" columns that name other
// records) is checked against its width before the row saver writes a row.
// Free texts are left to the cut the store's other programs rely on.
#pragma once

#include <string_view>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"

namespace zelto {

// Raises EdgeValueError (edge_values.h) naming the first key value of `rows`
// wider than its column of `table`; columns `rows` does not hold are not looked at.
void RequireRowKeysFit(const DataSet& rows, std::string_view table, Connection& connection);

}  // namespace zelto
