// The label print queue that the store's label printer program reads, and
// the collector queue that other store programs read: the app adds products
// to them, lists a company's labels and clears them once printed.
#include <string>

#include "data/json/envelope.h"
#include "data/json/json_status.h"
#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "services/jobs/operations.h"
#include "services/jobs/label_queues_sql.h"
#include "services/jobs/token_user.h"
#include "services/endpoint_kit/edge_values.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::jobs {

namespace {

constexpr std::string_view kNoProduct = "Informe o código.";

// The refusal of a product id that is missing or wider than its column
// (cut, it would queue another product); empty when the id may be queued.
// Any other id is queued as sent: the programs that read the queues judge it.
std::string IdRefusal(std::string_view id) {
    if (id.empty()) return JsonResultMessage(0, kNoProduct);
    if (!KeyFits(id, kIdWidth)) return JsonResultMessage(0, KeyTooWideText("id", id, kIdWidth));
    return {};
}

// The reply to a queued item says how long the whole queue is, every
// company's rows and those other requests added meanwhile included. These
// two replies are fixed texts, their accents written as they are.
std::string QueueLength(const std::string& count_sql, Connection& connection) {
    return QueryFieldOnConnection(count_sql, "n", connection);
}

}  // namespace

std::string QueueProductLabel(std::string_view token, std::string_view id) {
    if (std::string refusal = IdRefusal(id); !refusal.empty()) return refusal;
    const TokenUser user = ReadTokenUser(token, nullptr);
    auto connection = NewDatabaseConnection();
    ExecuteSQL(QueueLabelSql(id, user.empresa_id), connection.get());
    return "{\"success\":1,\"message\":\"Solicitação de etiqueta concluída. Existem " +
           QueueLength(LabelQueueCountSql(), *connection) + " etiqueta(s) na fila para impressão.\"}";
}

std::string QueueCollectedItem(std::string_view token, std::string_view id) {
    if (std::string refusal = IdRefusal(id); !refusal.empty()) return refusal;
    const TokenUser user = ReadTokenUser(token, nullptr);
    auto connection = NewDatabaseConnection();
    ExecuteSQL(QueueCollectedItemSql(id, user.empresa_id, user.usuario_id), connection.get());
    return "{\"success\":1,\"message\":\"Solicitação concluída. Existem " +
           QueueLength(CollectorQueueCountSql(), *connection) + " item(s) coletados.\"}";
}

std::string ListLabelQueue(std::string_view empresa_id) {
    if (empresa_id.empty()) return JsonResultMessage(0, "Informe a empresa. ");
    DataSet labels;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(labels, LabelQueueSql(empresa_id), connection.get());
    }
    return AddDataSetToJson(labels, "filaimpressaoetiqueta", true).Text();
}

std::string ClearLabelQueue(std::string_view empresa_id) {
    if (empresa_id.empty()) return JsonResultMessage(0, "Informe a empresa.");
    // The delete runs on the service-wide connection, inside the shared
    // transaction; a failure rolls it back when the scope ends.
    SharedTransactionScope transaction;
    ExecuteSQL(ClearLabelQueueSql(empresa_id));
    transaction.Commit();
    return JsonResultMessage(1, "Solicitação de exclusão de etiqueta concluída.");
}

}  // namespace zelto::jobs
