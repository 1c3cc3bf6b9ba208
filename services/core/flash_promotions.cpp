// Flash promotions: the list the store programs show, the lookup a till
// makes before selling, the claim that hands a promotion to one till, and
// the report that its label was printed. A promotion is consumed once;
// nothing sets it back.
#include <string>
#include <vector>

#include "data/json/envelope.h"
#include "data/json/json_status.h"
#include "data/session/connection.h"
#include "data/session/query.h"
#include "services/core/operations.h"
#include "services/core/promotions_sql.h"
#include "util/datetime.h"
#include "util/text_format.h"

namespace zelto::core {

namespace {

constexpr std::string_view kName = "promocaorelampago";
// The tills read the claimed promotion under this second name as well.
constexpr std::string_view kClaimName = "codigopromocaorelampago";
// A fixed text the tills compare byte for byte: written as it is, not through
// the JSON writer's "\u" escapes.
constexpr std::string_view kLabelProcessed =
    "{\"success\":1,\"message\":\"Etiqueta de promoção relâmpago processada\"}";
constexpr std::string_view kUnknownPromotion = "Promoção relâmpago não encontrada";

}  // namespace

std::string GetFlashPromotions(std::string_view data, std::string_view promocaorelampago_id,
                               std::string_view empresa_id) {
    auto connection = NewDatabaseConnection();
    DataSet promotions;
    OpenQuery(promotions, FlashPromotionsSql(ParseIsoDate(data), promocaorelampago_id, empresa_id),
              connection.get());
    return AddDataSetToJson(promotions, kName, true).Text();
}

std::string GetFlashPromotionForPos(std::string_view codigo, std::string_view empresa_id, bool only_open) {
    auto connection = NewDatabaseConnection();
    DataSet promotions;
    OpenQuery(promotions, FlashPromotionForPosSql(codigo, empresa_id, only_open), connection.get());
    return DataSetToJsonText(promotions, kName, true, "", true, true);
}

// The rows are read under their locks and marked in the same transaction, so
// two tills claiming one code at once never both receive it: the second waits
// for the first to commit and then finds nothing open. The reply shows the
// promotions as they were before the claim.
std::string ClaimFlashPromotion(std::string_view codigo) {
    auto connection = NewDatabaseConnection();
    Transaction transaction = BeginConnectionTransaction(*connection);
    DataSet promotions;
    OpenQuery(promotions, ClaimFlashPromotionSql(codigo), connection.get());

    JsonValue reply = DataSetToJson(promotions, kName, true, "", true, true);
    AddDataSetToJson(reply, promotions, kClaimName, true);

    const DateTime today = DateTime::Now();
    std::vector<std::string> claimed;
    for (promotions.First(); !promotions.Eof(); promotions.Next())
        claimed.push_back(promotions["promocaorelampago_id"].AsString());
    for (const std::string& id : claimed) ExecuteSQL(MarkFlashPromotionProcessedSql(id, today), connection.get());
    transaction.Commit();
    return reply.Text();
}

std::string SetFlashPromotionProcessed(std::string_view promocaorelampago_id) {
    auto connection = NewDatabaseConnection();
    Transaction transaction = BeginConnectionTransaction(*connection);
    DataSet found;
    OpenQuery(found, LockFlashPromotionSql(promocaorelampago_id), connection.get());
    if (found.IsEmpty()) return JsonResultMessage(0, kUnknownPromotion);
    ExecuteSQL(MarkFlashPromotionProcessedSql(promocaorelampago_id, DateTime::Now()), connection.get());
    transaction.Commit();
    return std::string(kLabelProcessed);
}

}  // namespace zelto::core
