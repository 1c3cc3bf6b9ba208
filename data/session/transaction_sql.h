// The statements of a connection's transactions (connection.h), fixed texts.
#pragma once

namespace zelto {

// Makes the session's next transaction read uncommitted.
const char* NextTransactionReadUncommittedSql();
const char* StartTransactionSql();
const char* CommitSql();
const char* RollbackSql();

}  // namespace zelto
