// Loading a MySQL result into a dataset.
#pragma once

#include <mysql.h>

namespace zelto {

class DataSet;

// Replaces the dataset's fields and rows with the result's; false when
// fetching stopped on an error (mysql_errno tells which).
bool LoadResult(MYSQL* mysql, MYSQL_RES* result, DataSet& into);

}  // namespace zelto
