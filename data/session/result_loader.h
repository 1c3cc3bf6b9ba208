// Loading a MySQL result into a dataset.
#pragma once

#include <mysql.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelto {

class DataSet;

// Reads a result (unbuffered: mysql_use_result) into a dataset a batch of
// rows at a time, so that a result of any size is held a batch at a time.
class ResultReader {
public:
    // Replaces the dataset's fields with the result's columns; no rows yet.
    ResultReader(MYSQL* mysql, MYSQL_RES* result, DataSet& into);
    ResultReader(const ResultReader&) = delete;
    ResultReader& operator=(const ResultReader&) = delete;

    // Replaces the dataset's rows with the next `max_rows` rows of the
    // result (all that are left when 0); the cursor on the first. The number
    // read: fewer than asked at the end of the result, or when fetching
    // stopped on an error (Failed).
    size_t ReadRows(size_t max_rows);
    // Fetching stopped on an error (mysql_errno tells which).
    bool Failed() const { return failed_; }

private:
    MYSQL* mysql_;
    MYSQL_RES* result_;
    DataSet& into_;
    std::vector<uint8_t> parse_;  // how each column's text is read
    bool first_batch_ = true;
    bool failed_ = false;
};

}  // namespace zelto
