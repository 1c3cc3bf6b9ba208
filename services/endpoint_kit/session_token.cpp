#include "services/endpoint_kit/session_token.h"

#include "data/json_status.h"
#include "data/query.h"
#include "data/sql_literals.h"
#include "services/endpoint_kit/session_token_reply.h"

namespace zelto {

// Tokens are credentials: the statements that carry one are traced with
// their literals masked.
bool IsSessionTokenValid(std::string_view token) {
    if (token.empty()) return false;
    DataSet user;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(user,
                  "select u.usuario_id, u.flagexcluido from usuariosessaotoken s"
                  " left join usuario u on (u.usuario_id = s.usuario_id) where usuariosessaotoken_id = " +
                      SqlQuoted(token),
                  connection.get(), SqlTrace::kSecret);
    }
    if (user.IsEmpty()) return false;
    user.First();
    // A deleted user's tokens are worth nothing.
    const std::string deleted = user.FieldByName("flagexcluido").AsString();
    return !user.FieldByName("usuario_id").AsString().empty() && (deleted.empty() || deleted == "0");
}

bool IsSessionTokenOfToday(std::string_view token) {
    if (token.empty()) return false;
    auto connection = NewDatabaseConnection();
    DataSet rows;
    OpenQuery(rows,
              "select t.usuariosessaotoken_id from usuariosessaotoken t"
              " inner join usuario u on (u.usuario_id = t.usuario_id)"
              " where coalesce(u.flagexcluido,'0')='0' and date(t.datahoralogin) = CURDATE()"
              " and t.usuariosessaotoken_id = " + SqlQuoted(token),
              connection.get(), SqlTrace::kSecret);
    return rows.Active() && !rows.IsEmpty();
}

std::string SessionUserJson(std::string_view token) {
    auto connection = NewDatabaseConnection();
    DataSet user;
    OpenQuery(user,
              "select u.*, coalesce(u.email,p.emailcontato) emailcontato, p.imagem_id"
              " from usuariosessaotoken t inner join usuario u on (u.usuario_id = t.usuario_id)"
              " left join pessoa p on (p.pessoa_id = u.pessoa_id)"
              " where coalesce(u.flagexcluido,'0')='0' and t.usuariosessaotoken_id = " + SqlQuoted(token),
              connection.get(), SqlTrace::kSecret);
    if (!user.Active() || user.IsEmpty()) return JsonResultMessage2(false, "Token expirado");
    user.First();
    return UserReplyJson(user, token, *connection);
}

std::string SessionContext(std::string_view token, std::string_view column) {
    auto connection = NewDatabaseConnection();
    DataSet context;
    OpenQuery(context,
              "select e.empresa_id, u.usuario_id, u.pessoa_id from usuariosessaotoken t"
              " inner join usuario u on (u.usuario_id = t.usuario_id)"
              " left join empresa e on (e.empresa_id = u.empresa_id)"
              " where coalesce(u.flagexcluido,'0')='0' and t.usuariosessaotoken_id = " + SqlQuoted(token),
              connection.get(), SqlTrace::kSecret);
    Field field = context.FieldByName(column);
    if (context.IsEmpty()) return "";
    context.First();
    return field.AsString();
}

}  // namespace zelto
