/*
 * Reads the user a session token stands for by running TokenUserSql, traced with its literals
 * masked, and fills a TokenUser from the first row. An empty token or no row returns every field
 * empty, so Found() is false.
 */
#include "services/jobs/token_user.h"

#include "data/session/query.h"
#include "services/jobs/session_sql.h"

namespace zelto::jobs {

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
    // Any flag text other than exactly "1", null included, leaves privileged false.
    user.privileged = row["flagprivilegiado"].AsString() == "1";
    return user;
}

}  // namespace zelto::jobs
