#include "services/restaurante/restaurante_table_lock.h"

#include <stdexcept>

#include "data/query.h"
#include "data/sql_literals.h"

namespace zelto::restaurante {

namespace {

constexpr int kWaitSeconds = 30;

}  // namespace

TableOrderLock::TableOrderLock(Connection& connection, std::string_view kind, std::string_view number)
    : connection_(connection) {
    // Named per database, so that stores sharing one server do not wait on
    // each other; hashed, so that any table number fits the name's length.
    name_sql_ = "concat('zelto-pedido-', md5(concat(database(), '|', " + SqlQuoted(kind) + ", '|', " +
                SqlQuoted(number) + ")))";
    DataSet result;
    OpenQuery(result, "select get_lock(" + name_sql_ + ", " + std::to_string(kWaitSeconds) + ") travado", &connection_);
    result.First();
    if (result.IsEmpty() || result.FieldByName("travado").AsInt() != 1)
        throw std::runtime_error("A mesa está ocupada por outro pedido em andamento; tente novamente");
    held_ = true;
}

TableOrderLock::~TableOrderLock() {
    if (!held_) return;
    try {
        ExecuteSQL("do release_lock(" + name_sql_ + ")", &connection_);
    } catch (...) {
        // A connection that failed gives its locks back when the server drops it.
    }
}

}  // namespace zelto::restaurante
