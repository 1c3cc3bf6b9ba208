// The column list of a table ("show columns from"), cached as a file per
// table in the folder "mapeamento" of the program folder. A cache file, once
// written, is used for as long as it exists: a column added to the table
// later is seen only after the file is deleted.
#pragma once

#include <string_view>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"

namespace zelto {

// Fills the dataset with the table's column list (Field, Type, Null, Key,
// Default, Extra), from the cache file or else from the database (connection
// nullptr: the service-wide connection), writing the cache file.
void LoadTableMetadata(std::string_view table, DataSet& dataset, Connection* connection = nullptr);

// The cache file of a table; empty when the name is not a plain table name
// (such names are never cached).
std::string TableMetadataCachePath(std::string_view table);

}  // namespace zelto
