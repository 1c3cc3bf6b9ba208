/*
 * Checks session tokens and reads their users for the route token rules and the user replies. Each
 * function opens its own connection, runs a statement built from the token, traces it with
 * SqlTrace::kSecret so the literals are masked, and reads the first row. The two checks refuse an
 * empty token before any query runs.
 */
#include "services/endpoint_kit/session_token.h"

#include "data/json/json_status.h"
#include "data/session/query.h"
#include "services/endpoint_kit/session_token_reply.h"
#include "services/endpoint_kit/session_token_sql.h"

namespace zelto {

// Tokens are credentials: the statements that carry one are traced with
// their literals masked.
bool IsSessionTokenValid(std::string_view token) {
    if (token.empty()) return false;
    DataSet user;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(user, TokenUserStateSql(token), connection.get(), SqlTrace::kSecret);
    }
    if (user.IsEmpty()) return false;
    user.First();
    // A deleted user's tokens are worth nothing.
    const std::string deleted = user.FieldByName("flagexcluido").AsString();
    // For example, usuario_id "12" with flagexcluido "" or "0" admits the caller, while
    // flagexcluido "1" or an empty usuario_id refuses.
    return !user.FieldByName("usuario_id").AsString().empty() && (deleted.empty() || deleted == "0");
}

bool IsSessionTokenOfToday(std::string_view token) {
    if (token.empty()) return false;
    auto connection = NewDatabaseConnection();
    DataSet rows;
    OpenQuery(rows, TokenOfTodaySql(token), connection.get(), SqlTrace::kSecret);
    return rows.Active() && !rows.IsEmpty();
}

std::string SessionUserJson(std::string_view token) {
    auto connection = NewDatabaseConnection();
    DataSet user;
    OpenQuery(user, TokenUserReplySql(token), connection.get(), SqlTrace::kSecret);
    // An inactive or empty result means no user for the token, which is answered as the status
    // reply (false, "Token expirado").
    if (!user.Active() || user.IsEmpty()) return JsonResultMessage2(false, "Token expirado");
    user.First();
    return UserReplyJson(user, token, *connection);
}

std::string SessionContext(std::string_view token, std::string_view column) {
    auto connection = NewDatabaseConnection();
    DataSet context;
    OpenQuery(context, TokenContextSql(token), connection.get(), SqlTrace::kSecret);
    // The field is looked up before the empty check. When no row matches, the answer is the empty
    // text.
    Field field = context.FieldByName(column);
    if (context.IsEmpty()) return "";
    context.First();
    return field.AsString();
}

}  // namespace zelto
