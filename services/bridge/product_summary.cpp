// The product summary table `produtoresumo`: one row per sellable product and
// one per packaging, with the price of the store's main price table, which
// the sale screens search by name, code and barcode.
#include <string>

#include "data/session/query.h"
#include "services/bridge/loads.h"
#include "services/bridge/load_generation_sql.h"

namespace zelto::bridge {
namespace {

// The price table whose code is '01' (the store's main one), "" when none.
std::string MainPriceTableId(Connection& connection) {
    DataSet rows;
    OpenQuery(rows, MainPriceTableSql(), &connection);
    if (rows.IsEmpty()) return "";
    rows.First();
    return rows["tabelapreco_id"].AsString();
}

}  // namespace

void RebuildProductSummary(Connection& connection) {
    const std::string tabelapreco_id = MainPriceTableId(connection);
    // Delete and insert in one transaction: the sale screens read the table
    // all the time, and a failed insert must leave the old rows, never an
    // empty table. (A truncate would commit on its own.)
    Transaction transaction(connection, IsolationLevel::kReadCommitted);
    ExecuteSQL(DeleteProductSummarySql(), &connection);
    ExecuteSQL(ProductSummaryInsertSql(tabelapreco_id), &connection);
    transaction.Commit();
}

}  // namespace zelto::bridge
