/*
 * Builds the SQL texts of the remote approvals and the dashboard counters as plain strings, and
 * runs none of them. ReleaseColumns is the shared select list that PendingReleases and ReleaseById
 * extend with their joins and filters. ReleaseRow and StoreAnswer are the locked read and the
 * write of one answer, which the caller runs inside one transaction. Each counter returns a single
 * row with one column, n.
 */
#include "services/secure/remote_releases_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/endpoint_kit/session_token_sql.h"

namespace zelto::secure {

// The pending list passes a cast to char(200) as the message column, while the single request
// passes the full l.mensagem.
std::string ReleaseColumns(std::string_view message_column) {
    // imagem starts as an empty char(200) so that the caller can write the cached picture's path
    // into it row by row.
    return "select l.liberacaoremota_id, u.usuario_id, e.empresa_id, pe.codigo empresa_codigo, pe.nome empresa_nome, "
           "u.login usuario_login, u.codigo usuario_codigo, cast('' as char(200)) imagem, pu.imagem_id, " +
           std::string(message_column) + " mensagem, l.mensagemoperador, l.mensagemresposta";
}

std::string PendingReleases() {
    // Null flags count as '0', so a new request is open. The company joins are left joins here, so
    // a request with no company is still listed.
    return ReleaseColumns("cast(l.mensagem as char(200))") +
           ", l.descontosolicitado "
           "from liberacaoremota l inner join usuario u on (u.usuario_id = l.usuario_id) "
           "left join pessoa pu on (pu.pessoa_id = u.pessoa_id) "
           "left join empresa e on (l.empresa_id = e.empresa_id) "
           "left join pessoa pe on (pe.pessoa_id = e.pessoa_id) "
           "where l.datahora >= CURDATE() and coalesce(l.flagliberado,'0')='0' and coalesce(l.flagexcluido,'0')='0'";
}

std::string ReleaseById(std::string_view id) {
    // The company and its person are inner joins, so if either is missing the query returns no
    // row.
    return ReleaseColumns("l.mensagem") +
           " from liberacaoremota l inner join usuario u on (u.usuario_id = l.usuario_id) "
           "left join pessoa pu on (pu.pessoa_id = u.pessoa_id) "
           "inner join empresa e on (l.empresa_id = e.empresa_id) "
           "inner join pessoa pe on (pe.pessoa_id = e.pessoa_id) "
           "where l.liberacaoremota_id = " + SqlQuoted(id);
}

std::string TokenUser(std::string_view token) {
    // flagprivilegiado is coalesced to 0, so a null reads as not privileged; t.* adds the columns
    // of the table that the wrapped query calls t.
    return LiveTokenUserSql(
        "coalesce(u.flagprivilegiado,0) flagprivilegiado, u.perfil_id, u.descontomaximopermitido, t.*", token);
}

std::string ReleaseRow(std::string_view id) {
    // FOR UPDATE only holds the lock while a transaction is open, so the caller must begin one
    // before running this.
    return "select * from liberacaoremota l where l.liberacaoremota_id = " + SqlQuoted(id) + " for update";
}

// The message is the client's whole body: the statement is built in one text
// of its final length, never copied whole on the way.
std::string StoreAnswer(std::string_view id, std::string_view user_id, std::string_view message,
                        DateTime answered_at, bool refuse) {
    // The head ends at "mensagemresposta = " so that the quoted message can be appended right
    // after it.
    const std::string head = "update liberacaoremota set datahoraliberacao = " + SqlDateTime(answered_at) +
                             ", liberacao_usuario_id = " + SqlQuoted(user_id) + ", mensagemresposta = ";
    // A refusal is stored as '-1' and an approval as '1'; either way the request leaves the
    // pending list and the counter, which take only '0' or null as open.
    const std::string tail = std::string(refuse ? ", flagliberado = '-1'" : ", flagliberado = '1'") +
                             " where liberacaoremota_id = " + SqlQuoted(id);
    std::string sql;
    // The reserve equals the final length only if SqlQuotedSize counts exactly what
    // AppendSqlQuoted writes; then the three appends never reallocate.
    sql.reserve(head.size() + SqlQuotedSize(message) + tail.size());
    sql += head;
    // The message is quoted straight into sql, with no separate quoted copy.
    AppendSqlQuoted(sql, message);
    sql += tail;
    return sql;
}

std::string OpenRequestCountSql() {
    // Returns one row, n, the count of open requests; a null flag counts as '0'.
    return "select count(*) n from liberacaoremota where datahora > CURDATE() and coalesce(flagliberado,'0')='0' "
           "and coalesce(flagexcluido,'0')='0'";
}

std::string SalesOfTodaySql() {
    // Today is read from movimentosaida itself: only rows with flagtipooperacao '1' that are not
    // cancelled (null counts as 0). coalesce turns a sum over no rows into 0.
    return "select coalesce(sum(m.valortotal),0) n from movimentosaida m where m.data = CURDATE() and flagtipooperacao='1' "
           "and coalesce(flagcancelado,0) = 0";
}

std::string SalesOfYesterdaySql() {
    // Yesterday and the longer periods read movimentosaida_resumo_dia instead of the individual
    // sales.
    return "select coalesce(sum(m.valortotal),0) n from movimentosaida_resumo_dia m "
           "where m.data = ADDDATE(CURDATE(),INTERVAL -1 day)";
}

std::string SalesOfWeekSql() {
    // DAYOFWEEK is 1 on Sunday, so stepping back (d-1) days reaches Sunday; on a Wednesday, d is 4
    // and the range starts 3 days back.
    return "select coalesce(sum(m.valortotal),0) n from movimentosaida_resumo_dia m "
           "where m.data >= ADDDATE(CURDATE(),INTERVAL (DAYOFWEEK(CURDATE())-1)*(-1) day)";
}

std::string SalesOfMonthSql() {
    // Steps back (day-1) days to the first of the month; on the 15th the range starts 14 days
    // back.
    return "select coalesce(sum(m.valortotal),0) n from movimentosaida_resumo_dia m "
           "where m.data >= ADDDATE(CURDATE(),INTERVAL (DAYOFMONTH(CURDATE())-1)*(-1) day)";
}

}  // namespace zelto::secure
