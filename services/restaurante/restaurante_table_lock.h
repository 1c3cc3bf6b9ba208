// Serialises the writes to the open order of one table or tab, across all
// service processes that share the database: a named lock of the database
// server, taken on the request's connection and released on every way out.
// Without it two adds for the same new table could each create an order, and
// item numbers read as highest-plus-one could repeat.
#pragma once

#include <string>
#include <string_view>

#include "data/connection.h"

namespace zelto::restaurante {

class TableOrderLock {
public:
    // `kind` is "mesa" or "comanda". Waits up to 30 seconds; raises when the
    // lock cannot be had.
    TableOrderLock(Connection& connection, std::string_view kind, std::string_view number);
    ~TableOrderLock();
    TableOrderLock(const TableOrderLock&) = delete;
    TableOrderLock& operator=(const TableOrderLock&) = delete;

private:
    Connection& connection_;
    std::string name_sql_;  // the SQL expression of the lock's name
    bool held_ = false;
};

}  // namespace zelto::restaurante
