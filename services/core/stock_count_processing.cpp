// Processing a finished stock count in the store: the items' system stock is
// fixed as it stood when the count was finished, the count is marked
// processed and (on the tills' route) a recount occurrence opens with the
// items whose counted quantity differs. Also the recompute of an occurrence's
// system quantities.
//
// A user id its column cannot hold is refused first (status 0, the clear
// text), then the gates answer fixed texts; neither writes. Past them, everything runs
// in one transaction that first locks the occurrence row and checks the gates
// again under the lock: two tills processing the same count at once then
// queue on that row, and the second one finds it processed. Locking first
// matters: the temporary table's "create ... select" takes shared locks on
// the rows it reads, so two runs that locked later would deadlock instead.
// Any failure after the gates rolls the work back and answers status 0 with
// its message.
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "data/json/envelope.h"
#include "data/json/json_status.h"
#include "data/json/json_value.h"
#include "data/saver/record_helpers.h"
#include "data/saver/row_state_saver.h"
#include "data/saver/sequence.h"
#include "data/session/query.h"
#include "services/core/operations.h"
#include "services/core/stock_counts_sql.h"
#include "services/endpoint_kit/edge_values.h"

namespace zelto::core {

namespace {

constexpr std::string_view kNotFound =
    R"({"success":3,"message":"Ocorrência não disponível no servidor principal."})";
constexpr std::string_view kWrongPurpose =
    R"({"success":3,"message":"Esse tipo de ocorrência não pode ser processada na loja."})";
constexpr std::string_view kNotFinished = R"({"success":2,"message":"Ocorrência não finalizada ."})";
constexpr std::string_view kAlreadyProcessed = R"({"success":0,"message":"Ocorrência já processada."})";
constexpr std::string_view kDone = R"({"success":1})";

// Only stock counts are processed in the store; a recount is an audit.
constexpr std::string_view kStockCount = "4";
constexpr std::string_view kRecountPurpose = "7";
constexpr std::string_view kRecountLog = "Recontagem de itens divergentes";

enum class Gates { kProcess, kRecompute };

// The refusal the occurrence row earns, in the gates' order; nullopt when it
// may go on. A recompute asks only that the occurrence exists and is finished.
std::optional<std::string_view> Refusal(DataSet& occurrence, Gates gates) {
    if (occurrence.IsEmpty()) return kNotFound;
    occurrence.First();
    // A deleted occurrence is no longer there to process or recompute (its
    // recount would open already deleted).
    if (occurrence["flagexcluido"].AsString() == "1") return kNotFound;
    const bool process = gates == Gates::kProcess;
    if (process && occurrence["flagfinalidade"].AsString() != kStockCount) return kWrongPurpose;
    if (occurrence["flagfinalizada"].AsString() != "1") return kNotFinished;
    if (process && occurrence["flagprocessada"].AsString() == "1") return kAlreadyProcessed;
    return std::nullopt;
}

// The user a processing run names is stored on the count (and on its recount)
// as it comes: cut to its column, it would name another user. Refused before
// anything is read, with the run's failure answer.
std::optional<std::string> UserRefusal(std::string_view usuario_id) {
    if (KeyFits(usuario_id, kIdWidth)) return std::nullopt;
    return JsonResultMessage(0, KeyTooWideText("usuario_id", usuario_id, kIdWidth));
}

using Work = std::function<std::string(Connection&, Transaction&)>;

// Reads the occurrence and answers a gate's refusal, or runs `work` in a
// transaction that holds the occurrence's row lock; `work` commits and
// returns the reply. A failure before the gates is not caught.
std::string RunPastTheGates(std::string_view id, Gates gates, const Work& work) {
    auto connection = NewDatabaseConnection();
    DataSet occurrence;
    OpenQuery(occurrence, OccurrenceSql(id), connection.get());
    if (auto refusal = Refusal(occurrence, gates)) return std::string(*refusal);
    try {
        Transaction transaction = BeginConnectionTransaction(*connection);
        DataSet locked;
        OpenQuery(locked, LockOccurrenceSql(id), connection.get());
        if (auto refusal = Refusal(locked, gates)) return std::string(*refusal);
        return work(*connection, transaction);
    } catch (const std::exception& e) {
        // The transaction has been rolled back on the way out of the block,
        // unless it had committed: then the committed work stays.
        return JsonResultMessage(0, e.what());
    }
}

// Fixes the items' system quantities at the count's finish (movements before
// it, or the daily stock position).
void ApplyStockAtFinish(std::string_view id, bool daily_position, Connection& connection) {
    ExecuteSQL(kDropStockAtFinishSql, &connection);
    ExecuteSQL(CreateStockAtFinishSql(id, daily_position), &connection);
    ExecuteSQL(ApplyStockAtFinishSql(id), &connection);
}

// Marks the occurrence processed; under the row lock exactly one row changes,
// anything else means another run got there first.
void MarkProcessed(std::string_view id, std::string_view usuario_id, std::string_view recount_id,
                   Connection& connection) {
    if (connection.Execute(MarkProcessedSql(id, usuario_id, recount_id)) != 1)
        throw std::runtime_error("Ocorrência já processada.");
}

// The recount occurrence: the counted one as it stands now, under a new id,
// unfinished and unprocessed, linked back to it.
void SaveRecount(std::string_view id, std::string_view usuario_id, const std::string& recount_id,
                 Connection& connection) {
    DataSet recount;
    OpenQuery(recount, OccurrenceSql(id), &connection);
    recount.First();
    const std::string codigo = recount["codigo"].AsString();
    recount.Edit();
    recount["ocorrenciaproduto_id"].SetString(recount_id);
    recount["usuario_id"].SetString(usuario_id);
    recount["processada_usuario_id"].SetNull();
    recount["finalizada_usuario_id"].SetNull();
    recount["flagfinalizada"].SetString("0");
    recount["flagprocessada"].SetString("0");
    recount["tabela"].SetString("ocorrenciaproduto");
    recount["tabela_id"].SetString(id);
    recount["datacadastro"].SetDateTime(DateTime::Now());
    recount["codigo"].SetString(codigo + "-A");
    recount["log"].SetString(kRecountLog);
    recount["flagfinalidade"].SetString(kRecountPurpose);
    recount.Post();
    SaveDataSetToTable(recount, "ocorrenciaproduto", false, &connection, true, false);
    ExecuteSQL(StampRecountSql(recount_id), &connection);
}

}  // namespace

std::string ProcessStockCount(std::string_view id, std::string_view usuario_id) {
    if (auto refusal = UserRefusal(usuario_id)) return *refusal;
    return RunPastTheGates(id, Gates::kProcess, [&](Connection& connection, Transaction& transaction) {
        ApplyStockAtFinish(id, false, connection);
        const std::string recount_id = NewGuidKey();
        if (recount_id.empty()) throw std::runtime_error("Não foi possível gerar o identificador da recontagem");
        MarkProcessed(id, usuario_id, recount_id, connection);
        SaveRecount(id, usuario_id, recount_id, connection);
        ExecuteSQL(CopyDivergentItemsSql(id, recount_id), &connection);
        transaction.Commit();

        // The recount first, then the counted occurrence, then the recount's items.
        DataSet occurrences, counted, items;
        OpenQuery(occurrences, OccurrenceSql(recount_id), &connection);
        OpenQuery(counted, OccurrenceSql(id), &connection);
        counted.First();
        CopyMatchingFields(counted, occurrences);
        OpenQuery(items, OccurrenceItemsSql(recount_id), &connection);
        JsonValue reply = JsonValue::Object();
        reply["success"] = 1;
        AddDataSetToJson(reply, occurrences, "ocorrenciaproduto", false);
        AddDataSetToJson(reply, items, "ocorrenciaprodutoitem", false);
        return reply.Text();
    });
}

std::string ProcessStockCountChecked(std::string_view id, std::string_view usuario_id) {
    if (auto refusal = UserRefusal(usuario_id)) return *refusal;
    return RunPastTheGates(id, Gates::kProcess, [&](Connection& connection, Transaction& transaction) {
        ExecuteSQL(kDropStockAtFinishSql, &connection);
        MarkProcessed(id, usuario_id, "", connection);

        // When the stock was last processed after the last movement and before
        // the count was finished, the daily position holds the stock at the
        // finish. Read on the service-wide connection, outside this
        // transaction; a value that is missing counts as zero.
        DataSet times;
        OpenQuery(times, StockTimesSql(id));
        times.First();
        const DateTime finished = times["datafinalizada"].AsDateTime();
        const DateTime processed = times["data_proc"].AsDateTime();
        const DateTime last_movement = times["data_est"].AsDateTime();
        const bool daily_position = processed > last_movement && processed < finished && last_movement < finished;

        ExecuteSQL(CreateStockAtFinishSql(id, daily_position), &connection);
        ExecuteSQL(ApplyStockAtFinishSql(id), &connection);
        transaction.Commit();

        DataSet occurrence, items;
        OpenQuery(occurrence, OccurrenceSql(id), &connection);
        OpenQuery(items, OccurrenceItemsSql(id), &connection);
        JsonValue reply = JsonValue::Object();
        reply["success"] = 1;
        AddDataSetToJson(reply, occurrence, "ocorrenciaproduto", true);
        AddDataSetToJson(reply, items, "ocorrenciaprodutoitem", true);
        return reply.Text();
    });
}

std::string RecalculateOccurrenceStock(std::string_view id) {
    return RunPastTheGates(id, Gates::kRecompute, [&](Connection& connection, Transaction& transaction) {
        ApplyStockAtFinish(id, false, connection);
        transaction.Commit();
        return std::string(kDone);
    });
}

}  // namespace zelto::core
