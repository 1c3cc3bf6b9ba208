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
};

// Who may answer: a discount up to the user's own limit; an action the user's
// permissions allow; for an id of no request, a privileged user. A token of no
// user (or of a deleted one) may answer nothing.
Decision Decide(DataSet& user, DataSet& release, Connection& connection) {
    Decision decision;
    decision.request_found = !release.IsEmpty();
    if (user.IsEmpty()) return decision;
    user.First();
    if (!decision.request_found) {
        decision.granted = user["flagprivilegiado"].AsString() == "1";
        return decision;
    }
    release.First();
    const Money discount = release["descontosolicitado"].AsMoney();
    if (discount != Money()) decision.granted = discount <= user["descontomaximopermitido"].AsMoney();
    else decision.granted = UserHasPermission2(user, release["action"].AsString(), &connection);
    return decision;
}

Decision Answer(std::string_view token, std::string_view id, std::string_view message, bool refuse) {
    auto connection = NewDatabaseConnection();
    DataSet user, release;
    OpenQuery(user, TokenUser(token), connection.get());
    OpenQuery(release, ReleaseRow(id), connection.get());
    const Decision decision = Decide(user, release, *connection);
    if (!decision.request_found || !decision.granted) return decision;

    Transaction transaction = BeginConnectionTransaction(*connection);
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
    return decision.granted ? ReleaseAnswer::kStored : ReleaseAnswer::kNotAllowed;
}

bool ResolveRemoteRelease(std::string_view token, std::string_view id, std::string_view message, bool refuse) {
    return Answer(token, id, message, refuse).granted;
}

std::string AnswerRemoteReleaseReply(std::string_view token, std::string_view id, std::string_view message,
                                     bool refuse) {
    switch (AnswerRemoteRelease(token, id, message, refuse)) {
        case ReleaseAnswer::kStored:
            return JsonResultMessage2(true, refuse ? "Cancelamento efetuado com sucesso" : "Ação efetuada com sucesso");
        case ReleaseAnswer::kNotAllowed: return JsonResultMessage2(false, "Sem permissão para esta ação");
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
