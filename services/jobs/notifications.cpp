// The employee app's messages: the chat screen (every unread message of the
// user, oldest first) and the alert bell (the five newest).
#include "data/json/envelope.h"
#include "data/session/query.h"
#include "services/jobs/operations.h"
#include "services/jobs/notifications_sql.h"
#include "services/jobs/token_user.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::jobs {

namespace {

// The user's messages by `sql_of` the token's user, as the list envelope
// `name`.
std::string UserMessages(std::string_view token, std::string (*sql_of)(std::string_view), std::string_view name) {
    auto connection = NewDatabaseConnection();
    const std::string usuario_id = ReadTokenUser(token, *connection).usuario_id;
    DataSet messages;
    OpenQuery(messages, sql_of(usuario_id), connection.get());
    return DataSetToJsonText(messages, name, true, "", true, false);
}

}  // namespace

std::string GetChatNotifications(std::string_view token) { return UserMessages(token, ChatNotificationsSql, "notify"); }

std::string GetAlertNotifications(std::string_view token) { return UserMessages(token, AlertNotificationsSql, "list"); }

}  // namespace zelto::jobs
