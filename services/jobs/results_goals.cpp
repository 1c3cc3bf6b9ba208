// The goal screens of the employee app: the previous month's champion, this
// month's performance of the user's company, the six-month history, every
// company's goal and the weeks of the month.
#include "data/dataset/dataset.h"
#include "services/jobs/operations.h"
#include "services/jobs/results_common.h"
#include "services/jobs/results_goals_sql.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::jobs {

std::string GetGoalChampion(std::string_view /*empresa_id*/) {
    auto connection = NewDatabaseConnection();
    DataSet champion = QueryRows(*connection, GoalChampionSql());
    std::string empresa_id;
    if (!champion.IsEmpty()) {
        champion.First();
        empresa_id = champion["empresa_id"].AsString();
    }
    DataSet staff = QueryRows(*connection, CompanyStaffSql(empresa_id));

    JsonValue reply = JsonValue::Object();
    JsonValue& body = reply["campeametamesanterior"];
    body["empresa"].Append(NestedRows(champion, "array"));
    body["colaboradores"].Append(NestedRows(staff, "array"));
    return WithStatus(reply, !staff.IsEmpty(), "Dados encontrados.", "Dados não encontrados.");
}

std::string GetStoreGoalPerformance(std::string_view token) {
    auto connection = NewDatabaseConnection();
    const TokenUser user = ReadTokenUser(token, *connection);
    DataSet month = QueryRows(*connection, StoreGoalPerformanceSql(user.empresa_id, user.privileged));
    return ListEnvelope(month, "metames");
}

std::string GetSixMonthSales(std::string_view token) {
    auto connection = NewDatabaseConnection();
    const TokenUser user = ReadTokenUser(token, *connection);
    DataSet months = QueryRows(*connection, SixMonthSalesSql(user.empresa_id, user.privileged));

    // The chart takes the month names and the shares as two parallel arrays,
    // so every month keeps its place: a share that cannot be computed (a goal
    // of 0, a month without sales) is written as null.
    JsonValue names = JsonValue::Array();
    JsonValue shares = JsonValue::Array();
    for (months.First(); !months.Eof(); months.Next()) {
        names.Append(months["meses"].AsString());
        const Field part = months["part"];
        shares.Append(part.IsNull() ? JsonValue() : JsonValue::Raw(part.AsString()));
    }
    JsonValue reply = JsonValue::Object();
    reply["metas6mes"]["meses"] = std::move(names);
    reply["metas6mes"]["valores"] = std::move(shares);
    reply["success"] = 1;
    reply["message"] = "Resultados localizados.";
    return reply.Text();
}

std::string GetStoreGoals(std::string_view token) {
    auto connection = NewDatabaseConnection();
    const TokenUser user = ReadTokenUser(token, *connection);
    DataSet companies = QueryRows(*connection, StoreGoalsSql(user.privileged));
    return ListEnvelope(companies, "metalojas");
}

std::string GetWeekGoals(std::string_view token) {
    auto connection = NewDatabaseConnection();
    const TokenUser user = ReadTokenUser(token, *connection);
    DataSet weeks = QueryRows(*connection, WeekGoalsSql(user.empresa_id));
    // The app numbers the weeks of the month from 1, whatever the calendar
    // week numbers are.
    int64_t sequencia = 0;
    for (weeks.First(); !weeks.Eof(); weeks.Next()) {
        weeks.Edit();
        weeks["sequencia"].SetInt(++sequencia);
        weeks.Post();
    }
    return ListEnvelope(weeks, "metasemana");
}

}  // namespace zelto::jobs
