/*
 * Runs RecordLockSql on the caller's connection and reports a lock whenever at least one row comes
 * back.
 */
#include "services/endpoint_kit/desktop_lock.h"

#include "data/dataset/dataset.h"
#include "data/session/query.h"

namespace zelto {

bool FindRecordLock(std::string_view table, std::string_view id, Connection& connection) {
    DataSet holders;
    OpenQuery(holders, RecordLockSql(table, id), &connection);
    return !holders.IsEmpty();
}

}  // namespace zelto
