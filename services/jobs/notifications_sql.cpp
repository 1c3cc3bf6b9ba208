/*
 * Builds the statements for messages, the device poll and telemetry. The chat and alert queries
 * share one filter, the user's unread messages sent or received, and differ only in columns, order
 * and limit. The device poll instead selects by a registered device's IMEI and the server's
 * current day, and the telemetry insert finds its device, person and user from the IMEI inside the
 * statement.
 */
#include "services/jobs/notifications_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/jobs/operations.h"

namespace zelto::jobs {

namespace {

// Sent or received by the user, and marked unread ('0'); null marks fail the
// test too.
std::string UsersUnreadFilter(std::string_view usuario_id) {
    const std::string user = SqlQuoted(usuario_id);
    return " where (n.destinatario_usuario_id = " + user + " or n.remetente_usuario_id = " + user +
           ") and n.flaglida <> '1'";
}

}  // namespace

// "leftright" is 'right' when this user sent the message and 'left' when they received it; a user
// without a person row or picture gets 'semimagem'.
std::string ChatNotificationsSql(std::string_view usuario_id) {
    return "select ud.nome nome_destinatario, ur.nome nome_remetente,"
           " coalesce(pd.imagem_id, 'semimagem') imagem_destinatario,"
           " coalesce(pr.imagem_id, 'semimagem') imagem_remetente,"
           " if(n.remetente_usuario_id = " + SqlQuoted(usuario_id) + ", 'right', 'left') leftright, n.*"
           " from notificacao n"
           " inner join usuario ud on (ud.usuario_id = n.destinatario_usuario_id)"
           " inner join usuario ur on (ur.usuario_id = n.remetente_usuario_id)"
           " left join pessoa pd on (pd.pessoa_id = ud.pessoa_id)"
           " left join pessoa pr on (pr.pessoa_id = ur.pessoa_id)" +
           UsersUnreadFilter(usuario_id) + " order by n.integracao";
}

// Only the sender is joined, so the recipient's name is not returned; newest first by integracao,
// at most five rows.
std::string AlertNotificationsSql(std::string_view usuario_id) {
    return "select n.integracao id, ur.nome `user`, coalesce(pr.imagem_id, 'semimagem') img, n.mensagem `text`"
           " from notificacao n"
           " inner join usuario ur on (ur.usuario_id = n.remetente_usuario_id)"
           " left join pessoa pr on (pr.pessoa_id = ur.pessoa_id)" +
           UsersUnreadFilter(usuario_id) + " order by n.integracao desc limit 5";
}

// Unlike the chat filter, coalesce counts a null read mark as unread. The inner joins drop
// messages whose recipient has no person or whose person has no device with this IMEI. For
// example, after_integracao 40 lists only integracao 41 and later from midnight of the server's
// day.
std::string DeviceNotificationsSql(std::string_view imei, int64_t after_integracao) {
    return "select u.nome remetente, n.* from notificacao n"
           " inner join usuario u on (u.usuario_id = n.remetente_usuario_id)"
           " inner join usuario ud on (ud.usuario_id = n.destinatario_usuario_id)"
           " inner join pessoa p on (p.pessoa_id = ud.pessoa_id)"
           " inner join aparelho a on (a.pessoa_id = ud.pessoa_id)"
           " where coalesce(n.flaglida, '0') = '0' and n.datamensagem >= date(now())"
           " and n.integracao > " + SqlInteger(after_integracao) +
           " and a.imei = " + SqlQuoted(imei) + " order by n.datamensagem, n.integracao";
}

std::string DeviceTelemetryInsertSql(const DevicePoll& poll, std::string_view deviceextrainfo_id) {
    // The app writes the flag as "true"; any other text, "True" included,
    // counts as not charging.
    const char* charging = poll.chg == "true" ? "'1'" : "'0'";
    // The one-row source "(select 1)" with left joins makes the insert write exactly one row even
    // for an unknown IMEI, leaving aparelho_id, pessoa_id and usuario_id null; limit 1 keeps it to
    // one row when the joins match several.
    return "insert into deviceextrainfo (aparelho_id, batteryischarging, batterypercent, databaseversion,"
           " datacadastro, deviceextrainfo_id, devicetime, gpsprovideron, imei, locationaccuracy, locationlatitude,"
           " locationlongitude, locationprovider, locationtime, origem, pessoa_id, serverloadtime, usuario_id)"
           " select a.aparelho_id, " + std::string(charging) + ", " + SqlText(poll.bat) + ", " + SqlText(poll.bdv) +
           ", now(), " + SqlText(deviceextrainfo_id) + ", curdate(), '1', " + SqlText(poll.imei) + ", " +
           SqlText(poll.acc) + ", " + SqlText(poll.lat) + ", " + SqlText(poll.lng) + ", " + SqlText(poll.prv) +
           ", curdate(), " + SqlText(poll.prv) + ", a.pessoa_id, curdate(), u.usuario_id"
           " from (select 1) poll"
           " left join aparelho a on (a.imei = " + SqlQuoted(poll.imei) + ")"
           " left join usuario u on (u.pessoa_id = a.pessoa_id)"
           " limit 1";
}

}  // namespace zelto::jobs
