// Writing an edited dataset back to its table by the row-state column
// myflagoperacao: "I" rows are inserted, "E" rows updated, "D" rows deleted,
// every other row (and every row of a dataset without the column) inserted or
// updated by whether its key is already stored (a key that another writer
// stores between that look and the insert turns the insert into the update).
// Rows get their stamps (datacadastro when empty, dataalterado and
// dataalteracao always) from the database server's clock first, and come
// back flagged "N" ("X" rows come back "I"); deleted rows leave the dataset
// when asked.
#pragma once

#include <string_view>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"

namespace zelto {

// Writes every row of `dataset` (rows its filter hides included) to `table`
// on `connection` (nullptr: the service-wide connection, held for the whole
// call). With `own_transaction` the rows are written in one read-committed
// transaction that a failure rolls back, so either all are written or none.
// With `generate_codes`, an inserted row whose column "codigo" is empty gets
// the table's next six-digit counter. The dataset comes back with its filter
// as it was and its cursor on the first row.
//
// The first failing statement raises (DatabaseError) after the rollback. When
// the rows were written inside a transaction (`own_transaction`, or one the
// caller began on `connection`), the dataset comes back exactly as it was
// before the call (rows, flags, deleted rows, stamps, codes, current row, a
// row still being edited), so that once the cause is removed the same call
// writes what this one meant. Without a transaction the rows written before
// the failure stay written and come back as a save leaves them (flagged,
// deleted ones removed); the failing row and those after it keep their
// values.
//
// Before anything is written, a save that would update or delete rows the
// key cannot identify (a table without a primary key, a dataset without every
// key column) raises RowStateSaverError.
void SaveDataSetToTable(DataSet& dataset, std::string_view table, bool own_transaction = false,
                        Connection* connection = nullptr, bool remove_deleted = true, bool generate_codes = false);

}  // namespace zelto
