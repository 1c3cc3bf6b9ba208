// Remote approvals: the requests point-of-sale operators leave for a manager,
// the manager's answer, and the dashboard counters.
#include <string>

#include "data/session/connection.h"
#include "data/json/envelope.h"
#include "data/json/json_writer.h"
#include "data/json/json_status.h"
#include "data/session/query.h"
#include "data/saver/record_helpers.h"
#include "services/secure/operations.h"
#include "services/secure/remote_releases_sql.h"
#include "services/endpoint_kit/session_token.h"
#include "util/datetime.h"

namespace zelto::secure {

namespace {

// Points each row's picture at the cache when the operator has one.
void FillPictures(DataSet& rows, Connection& connection) {
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const std::string image_id = rows["imagem_id"].AsString();
        if (image_id.find_first_not_of(" \t") == std::string::npos) continue;
        if (!EnsureImageCached(image_id, connection)) continue;
        rows.Edit();
        rows["imagem"].SetString("/zelto/public/img/" + image_id + ".jpg");
        rows.Post();
    }
}

struct Decision {
    bool request_found = false;
    bool granted = false;
    bool already_approved = false;
};

// Who may answer: a discount up to the user's own limit; an action the user's
// permissions allow; for an id of no request, a privileged user. A token of no
// user (or of a deleted one) may answer nothing. A deleted request is no
// request: the operator withdrew it and no till waits for its answer.
Decision Decide(DataSet& user, DataSet& release, Connection& connection) {
    Decision decision;
    if (!release.IsEmpty()) {
        release.First();
        decision.request_found = release["flagexcluido"].AsString() != "1";
    }
    if (user.IsEmpty()) return decision;
    user.First();
    if (!decision.request_found) {
        decision.granted = release.IsEmpty() && user["flagprivilegiado"].AsString() == "1";
        return decision;
    }
    const Money discount = release["descontosolicitado"].AsMoney();
    if (discount != Money()) decision.granted = discount <= user["descontomaximopermitido"].AsMoney();
    else decision.granted = UserHasPermission2(user, release["action"].AsString(), &connection);
    decision.already_approved = release["flagliberado"].AsString() == "1";
    return decision;
}

// The request's row is read locked inside the answer's transaction, so the
// state it is judged by is the one the answer replaces. An approval is final:
// the till may have let the discount or action through on it, and a later
// refusal or approval would leave a record of what did not happen. A refusal
// may still turn into an approval while the operator waits.
Decision Answer(std::string_view token, std::string_view id, std::string_view message, bool refuse) {
    auto connection = NewDatabaseConnection();
    DataSet user, release;
    OpenQuery(user, TokenUser(token), connection.get());
    Transaction transaction = BeginConnectionTransaction(*connection);
    OpenQuery(release, ReleaseRow(id), connection.get());
    const Decision decision = Decide(user, release, *connection);
    if (!decision.request_found || !decision.granted || decision.already_approved) return decision;
    ExecuteSQL(StoreAnswer(release["liberacaoremota_id"].AsString(), user["usuario_id"].AsString(), message,
                           DateTime::Now(), refuse),
               connection.get());
    transaction.Commit();
    return decision;
}

int64_t QueryCount(std::string_view sql, Connection& connection) {
    DataSet row;
    OpenQuery(row, sql, &connection);
    row.First();
    return row["n"].AsInt();
}

}  // namespace

std::string PendingRemoteReleasesJson() {
    auto connection = NewDatabaseConnection();
    DataSet rows;
    OpenQuery(rows, PendingReleases(), connection.get());
    FillPictures(rows, *connection);
    return DataSetToJsonText(rows, "liberacaoremota", true, "", false, false);
}

std::string RemoteReleaseJson(std::string_view id) {
    auto connection = NewDatabaseConnection();
    DataSet rows;
    OpenQuery(rows, ReleaseById(id), connection.get());
    FillPictures(rows, *connection);
    return DataSetToJsonText(rows, "liberacaoremota", true, "", true, false);
}

ReleaseAnswer AnswerRemoteRelease(std::string_view token, std::string_view id, std::string_view message, bool refuse) {
    const Decision decision = Answer(token, id, message, refuse);
    if (!decision.request_found) return ReleaseAnswer::kNoSuchRequest;
    if (!decision.granted) return ReleaseAnswer::kNotAllowed;
    return decision.already_approved ? ReleaseAnswer::kAlreadyApproved : ReleaseAnswer::kStored;
}

bool ResolveRemoteRelease(std::string_view token, std::string_view id, std::string_view message, bool refuse) {
    const Decision decision = Answer(token, id, message, refuse);
    return decision.granted && !decision.already_approved;
}

std::string AnswerRemoteReleaseReply(std::string_view token, std::string_view id, std::string_view message,
                                     bool refuse) {
    switch (AnswerRemoteRelease(token, id, message, refuse)) {
        case ReleaseAnswer::kStored:
            return JsonResultMessage2(true, refuse ? "Cancelamento efetuado com sucesso" : "Ação efetuada com sucesso");
        case ReleaseAnswer::kNotAllowed: return JsonResultMessage2(false, "Sem permissão para esta ação");
        case ReleaseAnswer::kAlreadyApproved: return JsonResultMessage2(false, "Solicitação já liberada");
        case ReleaseAnswer::kNoSuchRequest: break;
    }
    return JsonResultMessage2(false, "Solicitação não encontrada");
}

bool IsPrivilegedToken(std::string_view token) { return ResolveRemoteRelease(token, "", "", false); }

std::string DashboardSummaryJson() {
    auto connection = NewDatabaseConnection();
    auto value = [&](std::string_view sql) {
        DataSet row;
        OpenQuery(row, sql, connection.get());
        row.First();
        return row["n"].AsMoney();
    };
    std::string out;
    JsonWriter w(out);
    w.BeginObject();
    w.Key("solicitacoesremotas").Int(QueryCount(OpenRequestCountSql(), *connection));
    w.Key("vendadia").Money(value(SalesOfTodaySql()));
    w.Key("vendadiaanterior").Money(value(SalesOfYesterdaySql()));
    w.Key("vendasemana").Money(value(SalesOfWeekSql()));
    w.Key("vendames").Money(value(SalesOfMonthSql()));
    w.EndObject();
    return out;
}

}  // namespace zelto::secure
