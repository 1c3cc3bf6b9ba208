// Stock occurrences posted from the employee app (counts, returns, orders,
// receipts, deliveries): the header and its lines, written together or not
// at all.
#include <string>

#include "data/session/config_ini.h"
#include "data/json/envelope.h"
#include "data/json/json_status.h"
#include "data/session/query.h"
#include "data/saver/row_state_saver.h"
#include "data/saver/sequence.h"
#include "data/dataset/sql_literals.h"
#include "services/jobs/operations.h"
#include "services/jobs/occurrences_sql.h"
#include "services/jobs/session_sql.h"

namespace zelto::jobs {

namespace {

constexpr std::string_view kRefused = "{\"success\":0}";
constexpr std::string_view kSaved = "{\"success\":1}";
constexpr std::string_view kAlreadyPosted = "Ocorrência já registrada";
constexpr std::string_view kNoLines = "Ocorrência sem itens";
constexpr unsigned kDuplicateKey = 1062;  // MySQL's ER_DUP_ENTRY

// The person every app occurrence is filed under (Config.ini, [JOBS]
// PESSOAOCORRENCIA), whoever posts it: the poster is its usuario_id.
std::string OccurrencePersonId() {
    return ReadIniString(ConfigIniPath(), "JOBS", "PESSOAOCORRENCIA", "27692DC4-8C34-451D-BD7D-CF38B8488FCB");
}

// The name an occurrence gets by its kind; other kinds keep the posted name.
const char* KindName(std::string_view flagfinalidade) {
    static constexpr struct {
        std::string_view kind;
        const char* name;
    } kKinds[] = {
        {"0", "Bônus de recebimento"},       {"1", "Devolução de vendas"}, {"2", "Pedido de mercadoria"},
        {"3", "Retirada de mercadoria RMA"}, {"4", "Contagem de estoque"}, {"5", "Transferência"},
        {"20", "Romaneio de Entrega"},
    };
    for (const auto& k : kKinds)
        if (k.kind == flagfinalidade) return k.name;
    return nullptr;
}

// The header as the app posted it, stamped with the user and the time of the
// token's session read, and always inserted: a row-state flag from the client
// never turns the post into an update or a delete of a stored occurrence.
std::string PrepareHeader(DataSet& header, const std::string& usuario_id, DateTime now) {
    header.First();
    header.Edit();
    header["myflagoperacao"].SetString("I");
    if (header["ocorrenciaproduto_id"].AsString().empty()) header["ocorrenciaproduto_id"].SetString(NewGuidKey());
    header["pessoa_id"].SetString(OccurrencePersonId());
    header["datacadastro"].SetDateTime(now);
    header["usuario_id"].SetString(usuario_id);
    if (const char* name = KindName(header["flagfinalidade"].AsString())) header["nome"].SetString(name);
    header.Post();
    return header["ocorrenciaproduto_id"].AsString();
}

// Lines numbered from 1 in the order posted, each with a new id.
void PrepareLines(DataSet& lines, const std::string& ocorrenciaproduto_id) {
    int64_t number = 0;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        lines.Edit();
        lines["myflagoperacao"].SetString("I");
        lines["ocorrenciaproduto_id"].SetString(ocorrenciaproduto_id);
        lines["ocorrenciaprodutoitem_id"].SetString(NewGuidKey());
        lines["numero_item"].SetInt(++number);
        lines.Post();
    }
}

bool OccurrenceExists(const std::string& ocorrenciaproduto_id, Connection& connection) {
    DataSet found;
    OpenQuery(found, OccurrenceExistsSql(ocorrenciaproduto_id), &connection);
    return !found.IsEmpty();
}

}  // namespace

std::string SaveAppOccurrence(std::string_view token, std::string_view data) {
    auto connection = NewDatabaseConnection();
    DataSet session;
    OpenQuery(session, SessionOfTokenSql(token), connection.get());
    if (session.IsEmpty()) return std::string(kRefused);  // the session ended since the check
    session.First();

    DataSet header, lines;
    OpenEmptyTable(header, "ocorrenciaproduto", connection.get());
    OpenEmptyTable(lines, "ocorrenciaprodutoitem", connection.get());
    // Posts run to tens of megabytes: read in one pass for both tables,
    // without a tree.
    const EnvelopeTarget targets[] = {{"ocorrenciaproduto", &header, true}, {"ocorrenciaprodutoitem", &lines, false}};
    ReadEnvelopeDataSets(data, targets);
    if (header.IsEmpty() || lines.IsEmpty()) return JsonResultMessage(0, kNoLines);

    const std::string id = PrepareHeader(header, session["usuario_id"].AsString(), session["agora"].AsDateTime());
    PrepareLines(lines, id);

    // A failure rolls back when the transaction goes out of scope and reaches
    // the 500 answer.
    Transaction transaction = BeginConnectionTransaction(*connection);
    if (OccurrenceExists(id, *connection)) return JsonResultMessage(0, kAlreadyPosted);
    try {
        SaveDataSetToTable(header, "ocorrenciaproduto", false, connection.get(), true, false);
    } catch (const DatabaseError& e) {
        // The same occurrence posted twice at once: the other post wrote it.
        if (e.Code() == kDuplicateKey) return JsonResultMessage(0, kAlreadyPosted);
        throw;
    }
    SaveDataSetToTable(lines, "ocorrenciaprodutoitem", false, connection.get(), true, false);
    transaction.Commit();
    return std::string(kSaved);
}

}  // namespace zelto::jobs
