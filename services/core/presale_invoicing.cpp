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
constexpr std::string_view kCancelled = "N|Pré-venda cancelada";
constexpr std::string_view kInvoicedElsewhere = "N|Pré-venda já faturada";

// Why the locked pre-sale cannot take this document; empty when it can. A
// pre-sale holds one fiscal document: another one would replace the first
// one's keys, and the first sale would lose its pre-sale. The same document
// again is the till's retry.
std::string_view Refusal(DataSet& presale, std::string_view documentocupom_id, std::string_view numeroserie) {
    if (presale.IsEmpty()) return kNotFound;
    presale.First();
    if (presale["flagexcluido"].AsString() == "1") return kNotFound;
    if (presale["flagcancelado"].AsString() == "1") return kCancelled;
    const std::string stored = presale["documentocupom_id"].AsString();
    if (!stored.empty() && (stored != documentocupom_id || presale["numeroserie"].AsString() != numeroserie))
        return kInvoicedElsewhere;
    return {};
}

}  // namespace

// The fiscal document is stored before the exports: a failing export reaches
// the 500 answer with the pre-sale already processed, and the till's retry
// only stores the same values and exports again. The pre-sale's row is
// locked while it is checked and written, so two tills invoicing it at once
// queue there and the second finds the first one's document.
std::string InvoicePreSale(std::string_view prevenda_id, std::string_view documentocupom_id,
                           std::string_view numeroserie) {
    // Stored on the pre-sale as they come: cut, they would name another document.
    RequireKeyFits("documentocupom_id", documentocupom_id, kIdWidth);
    RequireKeyFits("numeroserie", numeroserie, 10);
    auto connection = NewDatabaseConnection();
    std::string_view refusal;
    CommitInTransaction(*connection, [&] {
        DataSet presale;
        OpenQuery(presale, LockPreSaleForInvoiceSql(prevenda_id), connection.get());
        refusal = Refusal(presale, documentocupom_id, numeroserie);
        if (refusal.empty())
            ExecuteSQL(InvoicePreSaleSql(prevenda_id, documentocupom_id, numeroserie), connection.get());
    });
    if (!refusal.empty()) return std::string(refusal);
    connection.reset();
    for (const char* table : kPreSaleExportTables) ExportTableToPdvZip(table, std::string(prevenda_id), "prevenda_id");
    return "Y";
}

}  // namespace zelto::core
