/*
 * Returns the fixed texts a connection sends to set isolation and to start, commit or roll back
 * transactions.
 */
#include "data/session/transaction_sql.h"

namespace zelto {

const char* NextTransactionReadUncommittedSql() { return "SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"; }

const char* StartTransactionSql() { return "START TRANSACTION"; }

const char* CommitSql() { return "COMMIT"; }

const char* RollbackSql() { return "ROLLBACK"; }

}  // namespace zelto
