// The statements of the remote approvals and the dashboard counters, kept
// together so the demo-store tests run the very texts the routes run.
#pragma once

#include <string>
#include <string_view>

#include "data/sql_literals.h"

namespace zelto::secure_sql {

// The columns the app shows for a request. The picture column starts empty
// (up to 200 characters) and is filled when the operator's picture is cached.
inline std::string ReleaseColumns(std::string_view message_column) {
    return "select l.liberacaoremota_id, u.usuario_id, e.empresa_id, pe.codigo empresa_codigo, pe.nome empresa_nome, "
           "u.login usuario_login, u.codigo usuario_codigo, cast('' as char(200)) imagem, pu.imagem_id, " +
           std::string(message_column) + " mensagem, l.mensagemoperador, l.mensagemresposta";
}

// Today's open requests; deleted ones are left out, as the counter leaves them out.
inline std::string PendingReleases() {
    return ReleaseColumns("cast(l.mensagem as char(200))") +
           ", l.descontosolicitado "
           "from liberacaoremota l inner join usuario u on (u.usuario_id = l.usuario_id) "
           "left join pessoa pu on (pu.pessoa_id = u.pessoa_id) "
           "left join empresa e on (l.empresa_id = e.empresa_id) "
           "left join pessoa pe on (pe.pessoa_id = e.pessoa_id) "
           "where l.datahora >= CURDATE() and coalesce(l.flagliberado,'0')='0' and coalesce(l.flagexcluido,'0')='0'";
}

// One request, whatever its state; a request whose company is gone gives no row.
inline std::string ReleaseById(std::string_view id) {
    return ReleaseColumns("l.mensagem") +
           " from liberacaoremota l inner join usuario u on (u.usuario_id = l.usuario_id) "
           "left join pessoa pu on (pu.pessoa_id = u.pessoa_id) "
           "inner join empresa e on (l.empresa_id = e.empresa_id) "
           "inner join pessoa pe on (pe.pessoa_id = e.pessoa_id) "
           "where l.liberacaoremota_id = " + SqlQuoted(id);
}

// The token's user, when the user is not deleted.
inline std::string TokenUser(std::string_view token) {
    return "select coalesce(u.flagprivilegiado,0) flagprivilegiado, u.perfil_id, u.descontomaximopermitido, t.* "
           "from usuariosessaotoken t inner join usuario u on (u.usuario_id = t.usuario_id) "
           "where t.usuariosessaotoken_id = " + SqlQuoted(token) + " and coalesce(u.flagexcluido,'0')='0'";
}

inline std::string ReleaseRow(std::string_view id) {
    return "select * from liberacaoremota l where l.liberacaoremota_id = " + SqlQuoted(id);
}

// The manager's answer: approve ('1') or refuse ('-1').
inline std::string StoreAnswer(std::string_view id, std::string_view user_id, std::string_view message,
                               std::string_view answered_at, bool refuse) {
    return "update liberacaoremota set datahoraliberacao = " + std::string(answered_at) +
           ", liberacao_usuario_id = " + SqlQuoted(user_id) + ", mensagemresposta = " + SqlQuoted(message) +
           (refuse ? ", flagliberado = '-1'" : ", flagliberado = '1'") + " where liberacaoremota_id = " + SqlQuoted(id);
}

// The dashboard counters, each summing to 0 over no rows. The week starts on Sunday.
inline constexpr std::string_view kOpenRequestCount =
    "select count(*) n from liberacaoremota where datahora > CURDATE() and coalesce(flagliberado,'0')='0' "
    "and coalesce(flagexcluido,'0')='0'";
inline constexpr std::string_view kSalesOfToday =
    "select coalesce(sum(m.valortotal),0) n from movimentosaida m where m.data = CURDATE() and flagtipooperacao='1' "
    "and coalesce(flagcancelado,0) = 0";
inline constexpr std::string_view kSalesOfYesterday =
    "select coalesce(sum(m.valortotal),0) n from movimentosaida_resumo_dia m "
    "where m.data = ADDDATE(CURDATE(),INTERVAL -1 day)";
inline constexpr std::string_view kSalesOfWeek =
    "select coalesce(sum(m.valortotal),0) n from movimentosaida_resumo_dia m "
    "where m.data >= ADDDATE(CURDATE(),INTERVAL (DAYOFWEEK(CURDATE())-1)*(-1) day)";
inline constexpr std::string_view kSalesOfMonth =
    "select coalesce(sum(m.valortotal),0) n from movimentosaida_resumo_dia m "
    "where m.data >= ADDDATE(CURDATE(),INTERVAL (DAYOFMONTH(CURDATE())-1)*(-1) day)";

}  // namespace zelto::secure_sql
