// A sale paying with a gift voucher or with the customer's store credit:
// the open titles are read locked inside the settlement's transaction, so
// credit is spent once however many tills pay with it at the same time, then
// the amount is allocated oldest title first and the settlement written.
// A settlement the server still picks as a deadlock's victim reads and
// allocates again from the start; the till never reads the server's text.
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/session/database_error.h"
#include "data/session/query.h"
#include "data/store_files/table_export.h"
#include "services/core/operations.h"
#include "services/core/credit_sql.h"
#include "services/core/credit_titles.h"
#include "services/endpoint_kit/edge_values.h"
#include "services/endpoint_kit/one_line_fields.h"
#include "services/endpoint_kit/transaction_runner.h"
#include "util/log.h"

namespace zelto::core {

namespace {

constexpr std::string_view kInsufficientBalance = "Saldo insuficiente";

// Refuses an amount above the titles' balance (a sale must not be told it
// was paid with credit it was not given), allocates.
void Allocate(DataSet& titles, Money amount) {
    if (amount > OpenBalance(titles)) throw std::runtime_error(std::string(kInsufficientBalance));
    AllocatePayment(titles, amount);
}

// A customer's open payables, locked. Read through their people and
// companies, a locking read would lock those rows too, in whatever order
// each company filter's plan visits them, and payments of one customer
// through different companies would deadlock on them. So the titles are
// found first, locked alone in id order, and read again. A settlement that
// waited for a lock finds, once it has it, what the other sale left: the
// titles it settled are gone and the remainders it split off are new titles,
// not locked yet. Those are locked in turn and the titles read again, until
// every open title read is one this settlement holds: tills paying at once
// then get what they would one after another (as a voucher's payments do,
// queued on the voucher's row before its titles are read).
void LoadLockedPayables(DataSet& titles, const std::string& sql, Connection& connection) {
    // Each round follows a settlement that committed meanwhile; the bound
    // only stops a loop that something else would keep going.
    constexpr int kLockRounds = 1000;
    std::set<std::string> held;
    for (int round = 0;; ++round) {
        OpenQuery(titles, sql, &connection);
        std::vector<std::string> unheld;
        for (titles.First(); !titles.Eof(); titles.Next()) {
            std::string id = titles["titulopagar_id"].AsString();
            if (!held.count(id)) unheld.push_back(std::move(id));
        }
        if (unheld.empty()) break;
        if (round == kLockRounds) throw std::runtime_error(std::string(kDatabaseBusy));
        DataSet locked;
        OpenQuery(locked, LockPayableTitlesSql(unheld), &connection);
        for (locked.First(); !locked.Eof(); locked.Next()) held.insert(locked["titulopagar_id"].AsString());
    }
    titles.First();
}

// A database message may quote the statement: the message is one field.
std::string StatusReply(const std::string& failure) { return failure.empty() ? "Y" : FailureReply(failure); }

}  // namespace

std::string ProcessGiftVoucher(std::string_view cupomvalepresente_id, std::string_view movimentosaida_id,
                               Money valor) {
    if (valor <= Money()) return "Y";
    // The sale's id is written on every settled title: cut, it would name another sale.
    if (!KeyFits(movimentosaida_id, kIdWidth))
        return StatusReply(KeyTooWideText("movimentosaida_id", movimentosaida_id, kIdWidth));
    auto connection = NewDatabaseConnection();
    DataSet titles;
    return StatusReply(RunInTransaction(*connection, [&] {
        OpenQuery(titles, OpenGiftVoucherTitlesSql(cupomvalepresente_id), connection.get());
        Allocate(titles, valor);
        SettleGiftVoucherTitles(titles, movimentosaida_id, *connection);
    }, kDeadlockAttempts));
}

std::string ProcessCreditVoucher(std::string_view pessoa_id, std::string_view empresa_id,
                                 std::string_view movimentosaida_id, Money valor) {
    if (valor <= Money()) return "Y";
    if (!KeyFits(movimentosaida_id, kIdWidth))
        return StatusReply(KeyTooWideText("movimentosaida_id", movimentosaida_id, kIdWidth));
    auto connection = NewDatabaseConnection();
    const StoreCreditScope scope = ReadStoreCreditScope(pessoa_id, empresa_id, *connection);
    DataSet titles;
    const std::string failure = RunInTransaction(*connection, [&] {
        LoadLockedPayables(titles, OpenPayableTitlesSql(scope.person_match, scope.company_filter), *connection);
        Allocate(titles, valor);
        SettlePayableTitles(titles, movimentosaida_id, *connection);
    }, kDeadlockAttempts);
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
