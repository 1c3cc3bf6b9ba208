// Invoicing a pre-sale at the till, and the tills' status reports.
#include "data/query.h"
#include "data/table_export.h"
#include "services/core/operations.h"
#include "services/core/online_presales_sql.h"
#include "services/endpoint_kit/terminal_status_sql.h"

namespace zelto::core {

namespace {

constexpr std::string_view kNotFound = "N|Pré-venda não encontrada";

}  // namespace

// The fiscal document is stored before the exports: a failing export reaches
// the 500 answer with the pre-sale already processed, and the till's retry
// only stores the same values and exports again.
std::string InvoicePreSale(std::string_view prevenda_id, std::string_view documentocupom_id,
                           std::string_view numeroserie) {
    auto connection = NewDatabaseConnection();
    {
        Transaction transaction = BeginConnectionTransaction(*connection);
        DataSet found;
        OpenQuery(found, PreSaleExistsSql(prevenda_id), connection.get());
        found.First();
        if (found["quantidade"].AsInt() == 0) return std::string(kNotFound);
        ExecuteSQL(InvoicePreSaleSql(prevenda_id, documentocupom_id, numeroserie), connection.get());
        transaction.Commit();
    }
    connection.reset();
    for (const char* table : kPreSaleExportTables) ExportTableToPdvZip(table, std::string(prevenda_id), "prevenda_id");
    return "Y";
}

// One row per company, CNPJ, till and terminal: the report replaces the last.
void SaveTerminalStatus(std::string_view cnpj, std::string_view empresa_id, std::string_view numerocaixa,
                        std::string_view arquivosmatriz, std::string_view arquivosloja, std::string_view idcarga,
                        std::string_view notaspendentes, std::string_view versao, std::string_view terminal) {
    const TerminalStatus status{cnpj,    empresa_id,     numerocaixa, arquivosmatriz, arquivosloja,
                                idcarga, notaspendentes, versao,      terminal};
    auto connection = NewDatabaseConnection();
    Transaction transaction = BeginConnectionTransaction(*connection);
    ExecuteSQL(DeleteTerminalStatusSql(status), connection.get());
    ExecuteSQL(InsertTerminalStatusSql(status), connection.get());
    transaction.Commit();
}

}  // namespace zelto::core
