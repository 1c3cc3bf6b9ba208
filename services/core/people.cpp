// People: a person by id or tax number, a person's company data, the users
// changed lately (the tills refresh their user lists from it) and the
// service rosters.
#include "data/json/envelope.h"
#include "data/json/json_status.h"
#include "data/session/query.h"
#include "services/core/operations.h"
#include "services/core/store_pages_sql.h"
#include "util/text_format.h"

namespace zelto::core {

namespace {

// Opens its own connection for the single query and returns every row as JSON text under `name`;
// the flags are passed unchanged to DataSetToJsonText.
std::string Envelope(std::string_view sql, std::string_view name) {
    auto connection = NewDatabaseConnection();
    DataSet rows = QueryToDataSet(sql, connection.get());
    return DataSetToJsonText(rows, name, true, "", true, true);
}

// 15 days back from today, counted from midnight.
constexpr double kRecentUserDays = 15;

}  // namespace

std::string GetPerson(std::string_view id) { return Envelope(PersonSql(id), "pessoa"); }

std::string GetPersonCompany(std::string_view pessoa, std::string_view empresa) {
    return Envelope(PersonCompanySql(pessoa, empresa), "pessoaempresa");
}

std::string GetRecentUsers() {
    // Only the date part of now is used, so every call on the same day gets the same threshold: 15
    // days before today's midnight.
    const DateTime threshold(DateTime::Now().DatePart().Days() - kRecentUserDays);
    auto connection = NewDatabaseConnection();
    DataSet users = QueryToDataSet(RecentUsersSql(threshold), connection.get());
    // With no users changed, the persons query is skipped and a status-0 message replaces the
    // envelope.
    if (users.IsEmpty()) return JsonResultMessage(0, "Nenhum usuario encontrado");
    DataSet persons = QueryToDataSet(RecentUserPersonsSql(threshold), connection.get());
    // Both queries are done, so the connection is released before the JSON is built.
    connection.reset();
    JsonValue reply = AddDataSetToJson(users, "usuario", true);
    // The persons go into the same reply object under "pessoa", beside "usuario".
    AddDataSetToJson(reply, persons, "pessoa", true);
    return reply.Text();
}

std::string GetServiceRoster(std::string_view data, std::string_view escalaservico_id, std::string_view empresa_id) {
    // Both queries below take the same date, roster id and company, so the rosters and their
    // people are filtered alike.
    const DateTime date = ParseIsoDate(data);
    auto connection = NewDatabaseConnection();
    DataSet rosters = QueryToDataSet(ServiceRostersSql(date, escalaservico_id, empresa_id), connection.get());
    DataSet people = QueryToDataSet(ServiceRosterPeopleSql(date, escalaservico_id, empresa_id), connection.get());
    connection.reset();
    JsonValue reply = AddDataSetToJson(rosters, "escalaservico", true);
    AddDataSetToJson(reply, people, "escalaservicopessoa", true);
    return reply.Text();
}

}  // namespace zelto::core
