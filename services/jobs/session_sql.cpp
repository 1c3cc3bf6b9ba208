/*
 * Builds the session queries of the employee app: finding users by login, the row a successful
 * login returns, and the lookups of a token's user and session. Every value from a request goes in
 * through SqlQuoted or the shared live-token query.
 */
#include "services/jobs/session_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/endpoint_kit/session_token_sql.h"

namespace zelto::jobs {

std::string UsersWithLoginSql(std::string_view login) {
    // Deleted users drop out because null reads as '0'. Ordering by id gives users who share a
    // login a fixed order.
    return "select u.usuario_id, u.senha from usuario u where coalesce(u.flagexcluido,'0')='0' and u.login = " +
           SqlQuoted(login) + " order by u.usuario_id";
}

std::string LoginRowSql(std::string_view usuario_id) {
    // uuid() yields a new token each time the query runs. empresa_id prefers the person's company
    // over the user's own.
    return "select uuid() token, now() horalogin, u.usuario_id, u.pessoa_id, u.codigo, u.nome,"
           " coalesce(pe.nome, 'Todas empresas') empresa,"
           " coalesce(p.emailcontato, 'naoinformado@email.invalid') email,"
           " coalesce(p.telefonecontato, '00-1111-2222') telefone,"
           " coalesce(u.codigo, u.login) login,"
           " coalesce(p.colaboradorempresa_id, u.empresa_id) empresa_id,"
           " case when coalesce(length(u.imagem_icone), 0) > 0 then u.usuario_id else 'semimagem' end imagem_id"
           " from usuario u"
           " left join pessoa p on (p.pessoa_id = u.pessoa_id)"
           " left join empresa e on (e.empresa_id = p.colaboradorempresa_id)"
           " left join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " where u.usuario_id = " + SqlQuoted(usuario_id);
}

std::string TokenUserSql(std::string_view token) {
    return LiveTokenUserSql("u.usuario_id, u.empresa_id, u.pessoa_id, u.flagprivilegiado", token);
}

std::string SessionOfTokenSql(std::string_view token) {
    // now() comes back with the row so the caller can compare times on the database server's
    // clock.
    return "select usuario_id, now() agora from usuariosessaotoken where usuariosessaotoken_id = " + SqlQuoted(token);
}

}  // namespace zelto::jobs
