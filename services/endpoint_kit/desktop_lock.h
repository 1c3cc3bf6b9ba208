// The ERP's desktop programs register the records a user has open in
// `usuariosessaoregistro`; an endpoint refuses to change such a record while
// a desktop session on another database connection holds it.
#pragma once

#include <string>
#include <string_view>

#include "data/session/connection.h"

namespace zelto {

// True when a desktop session on another database connection than
// `connection` holds the record `id` of `table` ("pedido", "prevenda") open.
bool FindRecordLock(std::string_view table, std::string_view id, Connection& connection);
// The query FindRecordLock runs: a row for each desktop session holding the record.
std::string RecordLockSql(std::string_view table, std::string_view id);

}  // namespace zelto
