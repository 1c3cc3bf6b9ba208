// Loading a MySQL result into a dataset.
#pragma once

#include <mysql.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelto {

class DataSet;

// Replaces the dataset's fields and rows with the result's; false when
// fetching stopped on an error (mysql_errno tells which).
bool LoadResult(MYSQL* mysql, MYSQL_RES* result, DataSet& into);

// How the text of each column is read (result_loader.cpp).
enum class ColumnParse : uint8_t;

// Loads a result a part at a time, so that a result read as it arrives
// (mysql_use_result) never needs all its rows in memory at once: the fields
// once, then rows as asked for, each into the same dataset.
class ResultRowLoader {
public:
    // Replaces the dataset's fields with the result's, without rows.
    ResultRowLoader(MYSQL_RES* result, DataSet& into);
    // Appends up to `max_rows` next rows of the result to the dataset and
    // answers how many; fewer at the result's end, or when fetching stopped on
    // an error (mysql_errno tells which).
    size_t AppendRows(size_t max_rows);

private:
    MYSQL_RES* result_;
    DataSet* into_;
    std::vector<ColumnParse> parse_;
};

}  // namespace zelto
