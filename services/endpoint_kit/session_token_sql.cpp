/*
 * Builds the session-token, login and picture statements as SQL text, with every caller value
 * passed through SqlQuoted. LiveTokenUserSql is the base that the token-of-today, reply and
 * context statements extend with their own columns, joins and conditions.
 */
#include "services/endpoint_kit/session_token_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto {

// The left join keeps a row for a known token whose user is gone, so an unknown token (no row)
// differs from a missing user (null columns).
std::string TokenUserStateSql(std::string_view token) {
    return "select u.usuario_id, u.flagexcluido from usuariosessaotoken s"
           " left join usuario u on (u.usuario_id = s.usuario_id) where usuariosessaotoken_id = " +
           SqlQuoted(token);
}

std::string LiveTokenUserSql(std::string_view columns, std::string_view token, std::string_view joins,
                             std::string_view condition) {
    // coalesce counts a null flagexcluido as not deleted; `condition` is appended right after that
    // test, so it must begin with " and".
    return "select " + std::string(columns) +
           " from usuariosessaotoken t inner join usuario u on (u.usuario_id = t.usuario_id)" + std::string(joins) +
           " where coalesce(u.flagexcluido,'0')='0'" + std::string(condition) +
           " and t.usuariosessaotoken_id = " + SqlQuoted(token);
}

std::string TokenOfTodaySql(std::string_view token) {
    // date() drops the time of datahoralogin, so any login stamped with today's server date
    // matches CURDATE().
    return LiveTokenUserSql("t.usuariosessaotoken_id", token, {}, " and date(t.datahoralogin) = CURDATE()");
}

std::string TokenUserReplySql(std::string_view token) {
    // The user's own email wins over the person's contact e-mail; the left join keeps users with
    // no person, whose imagem_id is then null.
    return LiveTokenUserSql("u.*, coalesce(u.email,p.emailcontato) emailcontato, p.imagem_id", token,
                            " left join pessoa p on (p.pessoa_id = u.pessoa_id)");
}

std::string TokenContextSql(std::string_view token) {
    return LiveTokenUserSql("e.empresa_id, u.usuario_id, u.pessoa_id", token,
                            " left join empresa e on (e.empresa_id = u.empresa_id)");
}

std::string LoginUsersSql(std::string_view login) {
    return "select u.*, coalesce(u.email,p.emailcontato) emailcontato, p.imagem_id"
           " from usuario u left join pessoa p on (p.pessoa_id = u.pessoa_id)"
           " where coalesce(u.flagexcluido,'0')='0' and u.login = " + SqlQuoted(login);
}

std::string InsertSessionTokenSql(std::string_view token, std::string_view usuario_id, std::string_view nome,
                                  std::string_view aplicativo) {
    // The login column gets the user's nome; datahoralogin is curdate(), a bare date, so the token
    // counts as today's until the server's date changes.
    return "insert into usuariosessaotoken (usuariosessaotoken_id, usuario_id, aplicativo, versao, login,"
           " maquina, conn_id, datahoralogin, flagwebservice, flagpersistente) values (" +
           SqlQuoted(token) + ", " + SqlQuoted(usuario_id) + ", " + SqlQuoted(aplicativo) + ", '0', " +
           SqlQuoted(nome) + ", '', 0, curdate(), '1', '1')";
}

std::string PictureSql(std::string_view imagem_id) {
    return "select * from imagem where imagem_id = " + SqlQuoted(imagem_id);
}

}  // namespace zelto
