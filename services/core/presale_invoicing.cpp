// Invoicing a pre-sale at the till.
#include "data/session/query.h"
#include "data/store_files/table_export.h"
#include "services/core/operations.h"
#include "services/core/online_presales_sql.h"
#include "services/endpoint_kit/edge_values.h"
#include "services/endpoint_kit/transaction_runner.h"

namespace zelto::core {

namespace {

constexpr std::string_view kNotFound = "N|Pré-venda não encontrada";

}  // namespace

// The fiscal document is stored before the exports: a failing export reaches
// the 500 answer with the pre-sale already processed, and the till's retry
// only stores the same values and exports again.
std::string InvoicePreSale(std::string_view prevenda_id, std::string_view documentocupom_id,
                           std::string_view numeroserie) {
    // Stored on the pre-sale as they come: cut, they would name another document.
    RequireKeyFits("documentocupom_id", documentocupom_id, kIdWidth);
    RequireKeyFits("numeroserie", numeroserie, 10);
    auto connection = NewDatabaseConnection();
    bool found = false;
    CommitInTransaction(*connection, [&] {
        DataSet presale;
        OpenQuery(presale, PreSaleExistsSql(prevenda_id), connection.get());
        presale.First();
        found = presale["quantidade"].AsInt() != 0;
        if (found) ExecuteSQL(InvoicePreSaleSql(prevenda_id, documentocupom_id, numeroserie), connection.get());
    });
    if (!found) return std::string(kNotFound);
    connection.reset();
    for (const char* table : kPreSaleExportTables) ExportTableToPdvZip(table, std::string(prevenda_id), "prevenda_id");
    return "Y";
}

}  // namespace zelto::core
