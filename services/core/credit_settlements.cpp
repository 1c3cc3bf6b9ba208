// A sale paying with a gift voucher or with the customer's store credit:
// the open titles are read locked inside the settlement's transaction, so
// credit is spent once however many tills pay with it at the same time, then
// the amount is allocated oldest title first and the settlement written.
#include <stdexcept>
#include <string>

#include "data/query.h"
#include "data/table_export.h"
#include "services/core/operations.h"
#include "services/core/credit_sql.h"
#include "services/core/credit_titles.h"
#include "services/endpoint_kit/transaction_runner.h"
#include "util/log.h"

namespace zelto::core {

namespace {

constexpr std::string_view kInsufficientBalance = "Saldo insuficiente";

// Reads the locked titles, refuses an amount above their balance (a sale
// must not be told it was paid with credit it was not given), allocates.
void LoadAndAllocate(DataSet& titles, const std::string& sql, Money amount, Connection& connection) {
    OpenQuery(titles, sql, &connection);
    if (amount > OpenBalance(titles)) throw std::runtime_error(std::string(kInsufficientBalance));
    AllocatePayment(titles, amount);
}

std::string StatusReply(const std::string& failure) { return failure.empty() ? "Y" : "N|" + failure; }

}  // namespace

std::string ProcessGiftVoucher(std::string_view cupomvalepresente_id, std::string_view movimentosaida_id,
                               Money valor) {
    if (valor <= Money()) return "Y";
    auto connection = NewDatabaseConnection();
    DataSet titles;
    return StatusReply(RunInTransaction(*connection, [&] {
        LoadAndAllocate(titles, OpenGiftVoucherTitlesSql(cupomvalepresente_id), valor, *connection);
        SettleGiftVoucherTitles(titles, movimentosaida_id, *connection);
    }));
}

std::string ProcessCreditVoucher(std::string_view pessoa_id, std::string_view empresa_id,
                                 std::string_view movimentosaida_id, Money valor) {
    if (valor <= Money()) return "Y";
    auto connection = NewDatabaseConnection();
    const StoreCreditScope scope = ReadStoreCreditScope(pessoa_id, empresa_id, *connection);
    DataSet titles;
    const std::string failure = RunInTransaction(*connection, [&] {
        LoadAndAllocate(titles, OpenPayableTitlesSql(scope.person_match, scope.company_filter), valor, *connection);
        SettlePayableTitles(titles, movimentosaida_id, *connection);
    });
    if (!failure.empty()) return StatusReply(failure);
    if (titles.IsEmpty()) return "Y";
    // The head office learns of the settlement through the export of the last
    // settled title. The credit is spent by now: answering "N" would make the
    // till pay again with credit it has already used, so a failure here is
    // only logged.
    titles.Last();
    const std::string last_id = titles["titulopagar_id"].AsString();
    try {
        ExportTableToPdvZip("titulopagar", last_id, "titulopagar_id");
    } catch (const std::exception& e) {
        try {
            WriteLog("Exportação do título a pagar " + last_id + " falhou: " + e.what());
        } catch (...) {
        }
    }
    return "Y";
}

}  // namespace zelto::core
