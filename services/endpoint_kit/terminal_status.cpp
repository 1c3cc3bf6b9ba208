#include "services/endpoint_kit/terminal_status.h"

#include <string_view>
#include <utility>

#include "data/session/named_lock.h"
#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "services/endpoint_kit/edge_values.h"
#include "web/http/request.h"

namespace zelto {

namespace {

// Reports take milliseconds; a wait this long means the other holder is stuck.
constexpr int kLockWaitSeconds = 30;
constexpr std::string_view kTerminalBusy = "Outro status deste terminal está sendo gravado";

constexpr char kKeySeparator = '|';

// The database finds a terminal's rows with its collation, which pads with
// blanks: "001" and "001 " name one terminal and must name one lock. The
// lock folds case and the blanks at the end of the whole text, so each part
// loses its own end blanks here. The parts are joined by "|", which the
// sessions' collation weighs as no other character. A part holding it would
// join two terminals into one key ("1|2" and "3", "1" and "2|3"); no company
// id, CNPJ, till number or terminal name the store's programs send holds one,
// so such a report is refused as clearly as a key too wide.
std::string TerminalLockKey(const TerminalStatus& s) {
    const std::pair<std::string_view, const std::string*> parts[] = {
        {"empresa_id", &s.empresa_id}, {"cnpj", &s.cnpj}, {"numerocaixa", &s.numerocaixa}, {"terminal", &s.terminal}};
    std::string key;
    for (const auto& [name, part] : parts) {
        if (part->find(kKeySeparator) != std::string::npos)
            throw EdgeValueError("\"" + std::string(name) + "\" não pode conter \"" + kKeySeparator + "\"");
        const size_t end = part->find_last_not_of(' ');
        key.append(*part, 0, end == std::string::npos ? 0 : end + 1);
        key += kKeySeparator;
    }
    return key;
}

}  // namespace

TerminalStatus ReadTerminalStatus(const web::Request& r) {
    return {r.param("cnpj"),         r.param("empresa_id"),     r.param("numerocaixa"),
            r.param("arquivosmatriz"), r.param("arquivosloja"), r.param("idcarga"),
            r.param("notaspendentes"), r.param("versao"),       r.param("terminal")};
}

void SaveTerminalStatus(Connection& connection, const TerminalStatus& status) {
    RequireTerminalKeysFit(status);
    // Released after the commit, so the next report of the terminal deletes this one.
    NamedLock terminal(connection, "statusterminalpdv", TerminalLockKey(status), kLockWaitSeconds, kTerminalBusy);
    Transaction transaction = BeginConnectionTransaction(connection);
    ExecuteSQL(DeleteTerminalStatusSql(status), &connection);
    ExecuteSQL(InsertTerminalStatusSql(status), &connection);
    transaction.Commit();
}

std::string ReportTerminalStatus(const web::Request& request, TerminalStatusConnection where) {
    const TerminalStatus status = ReadTerminalStatus(request);
    if (where == TerminalStatusConnection::kServiceWide) {
        // The lease keeps other requests off the connection until the
        // commit; a failure rolls back as it leaves, so the connection goes
        // on clean for the next request.
        SharedConnectionLease connection = GetSharedConnection();
        SaveTerminalStatus(*connection, status);
    } else {
        ConnectionPtr connection = NewDatabaseConnection();
        SaveTerminalStatus(*connection, status);
    }
    return "Y";
}

}  // namespace zelto
