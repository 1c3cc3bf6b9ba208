// Serialises the writes to one record (an order, a pre-sale) across every
// service process that shares the database, through named locks of the
// database server held by the request's connection.
//
// Two kinds of lock, always taken in this order, so no two writers can wait
// on each other in a circle:
//   1. the outside keys a write names (a table or tab number, a pre-sale
//      number), held while the key's record is looked up and, when there is
//      none, created, so two writers never both create a record for it;
//   2. the record itself, which every writer of the record takes whichever
//      key (or the record's id) led it there; the caller reads the record
//      again under this lock, so a write works from the record as the
//      previous writer left it.
// Every lock is given back when the object goes; a session lost while it
// holds one fails the request (see NamedLock). A write that would wait for a
// lock that already has as many waiters as the process lets wait is refused
// at once with kRecordBusy, the answer of a wait that ran out
// (data/session/lock_waiters.h), so a crowd on one table keeps its workers and
// sessions from no one else.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/session/connection.h"
#include "data/session/named_lock.h"

namespace zelto {

class WriteLocks {
public:
    // `record_kind` names the record's table ("pedido", "prevenda").
    WriteLocks(Connection& connection, std::string_view record_kind)
        : connection_(connection), record_kind_(record_kind) {}

    // The lock of an outside key of `kind` ("mesa", "comanda"); an empty key
    // takes none. Keys come before records.
    void LockKey(std::string_view kind, std::string_view key);
    void LockRecord(std::string_view id);
    bool HoldsRecord(std::string_view id) const;

private:
    Connection& connection_;
    std::string record_kind_;
    std::vector<std::unique_ptr<NamedLock>> held_;
    std::vector<std::string> records_;
};

// The text a write answers when a lock cannot be had in time.
inline constexpr std::string_view kRecordBusy = "A mesa está ocupada por outro pedido em andamento; tente novamente";

}  // namespace zelto
