// The endpoint's generic table read and write. The table name comes from the
// request, so only the plain name of a table of the store's database is
// accepted, and it reaches the statement as a quoted identifier; anything
// else is refused with an exception (the 500 answer).
#include <stdexcept>

#include "data/json/envelope.h"
#include "data/session/query.h"
#include "data/saver/row_state_saver.h"
#include "services/core/operations.h"
#include "services/core/online_presales_sql.h"
#include "services/endpoint_kit/transaction_runner.h"

namespace zelto::core {

namespace {

void RequireTable(std::string_view table, Connection& connection) {
    if (!IsPlainSqlName(table)) throw std::invalid_argument("Tabela inválida: " + std::string(table));
    DataSet found;
    OpenQuery(found, TableExistsSql(table), &connection);
    found.First();
    if (found["quantidade"].AsInt() == 0) throw std::invalid_argument("Tabela inexistente: " + std::string(table));
}

}  // namespace

std::string GetTableRow(std::string_view tabela, std::string_view id) {
    auto connection = NewDatabaseConnection();
    RequireTable(tabela, *connection);
    DataSet rows;
    OpenQuery(rows, TableRowSql(tabela, id), connection.get());
    return DataSetToJsonText(rows, tabela, true, "", true, true);
}

// Rows carrying the row-state column are written by it, the others inserted
// or updated by their key; all of them or none. Posts of the same new key at
// once may deadlock on it; the saver gives the rows back as they were, so
// the loser writes them again.
void PostTableData(std::string_view jsondata, std::string_view tabela) {
    auto connection = NewDatabaseConnection();
    RequireTable(tabela, *connection);
    DataSet rows;
    JsonToDataSet(jsondata, tabela, rows, true);
    CommitInTransaction(*connection, [&] { SaveDataSetToTable(rows, tabela, false, connection.get(), true, false); });
}

}  // namespace zelto::core
