#include "services/jobs/token_user.h"

#include "data/query.h"
#include "data/sql_literals.h"

namespace zelto::jobs {

std::string TokenUserSql(std::string_view token) {
    return "select u.usuario_id, u.empresa_id, u.pessoa_id, u.flagprivilegiado from usuariosessaotoken s"
           " inner join usuario u on (u.usuario_id = s.usuario_id)"
           " where coalesce(u.flagexcluido,'0')='0' and s.usuariosessaotoken_id = " + SqlQuoted(token);
}

TokenUser ReadTokenUser(std::string_view token, Connection* connection) {
    TokenUser user;
    if (token.empty()) return user;
    DataSet row;
    OpenQuery(row, TokenUserSql(token), connection, SqlTrace::kSecret);
    if (!row.Active() || row.IsEmpty()) return user;
    row.First();
    user.usuario_id = row["usuario_id"].AsString();
    user.empresa_id = row["empresa_id"].AsString();
    user.pessoa_id = row["pessoa_id"].AsString();
    user.privileged = row["flagprivilegiado"].AsString() == "1";
    return user;
}

}  // namespace zelto::jobs
