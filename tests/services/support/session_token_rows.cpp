/*
 * Joins into one SQL text, for each row, the endpoint kit's login insert and, only when
 * logged_in_at is set, an update overwriting datahoralogin with that raw SQL expression.
 */
#include "tests/services/support/session_token_rows.h"

#include "data/dataset/sql_literals.h"
#include "services/endpoint_kit/session_token_sql.h"

namespace zelto::test {

std::string SessionTokenRowsSql(const std::vector<SessionTokenRow>& rows) {
    std::string sql;
    for (const SessionTokenRow& row : rows) {
        sql += InsertSessionTokenSql(row.token, row.usuario_id, row.login, row.aplicativo) + ";\n";
        if (!row.logged_in_at.empty())
            sql += "update usuariosessaotoken set datahoralogin = " + row.logged_in_at +
                   " where usuariosessaotoken_id = " + SqlQuoted(row.token) + ";\n";
    }
    return sql;
}

}  // namespace zelto::test
