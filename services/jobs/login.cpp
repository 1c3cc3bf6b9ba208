// The employee app's login and the token gate of its record routes.
//
// A login finds the user by login name, checks the typed password's MD5
// digest against the stored one here (never in SQL text, so neither the
// digest nor the password can reach a trace file), writes one session row and
// answers that row's user: the app sends the answered token back on every
// later call, so the answer never names a token that was not stored.

#include "data/json/envelope.h"
#include "data/json/json_status.h"
#include "data/session/query.h"
#include "services/endpoint_kit/session_token_sql.h"
#include "services/jobs/operations.h"
#include "services/jobs/session_sql.h"
#include "util/cipher.h"
#include "util/text.h"

namespace zelto::jobs {

namespace {

// Compares without an early exit, so the time taken says nothing about how
// much of a stored digest matched.
bool SameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The id of the first user (by id) that is not deleted, has this login and
// stores the digest; empty when none does. Stored digests are compared
// without regard to case, as the database compares texts.
std::string MatchingUserId(std::string_view username, std::string_view digest, Connection& connection) {
    DataSet users;
    OpenQuery(users, UsersWithLoginSql(username), &connection, SqlTrace::kSecret);
    if (!users.Active()) return "";
    const size_t id = users.FieldIndex("usuario_id");
    const size_t senha = users.FieldIndex("senha");
    for (users.First(); !users.Eof(); users.Next()) {
        const RowView row = users.CurrentRow();
        if (!row.IsNull(senha) && SameBytes(ToLowerAscii(row.TextView(senha)), digest)) return row.AsString(id);
    }
    return "";
}

}  // namespace

std::string EmployeeLogin(std::string_view username, std::string_view password) {
    const std::string digest = Md5Hex(password, true);
    auto connection = NewDatabaseConnection();
    const std::string usuario_id = MatchingUserId(username, digest, *connection);
    DataSet user;
    if (!usuario_id.empty()) OpenQuery(user, LoginRowSql(usuario_id), connection.get(), SqlTrace::kSecret);
    if (!user.Active() || user.IsEmpty()) return JsonResultMessage(0, "Login ou senha inválidos");

    user.First();
    // The session row goes in on the login's own connection: a failed insert
    // rolls back when the transaction goes out of scope and reaches the 500
    // answer, and no other request waits on the service-wide connection. Its
    // date is the database server's day at midnight.
    Transaction transaction = BeginConnectionTransaction(*connection);
    ExecuteSQL(InsertSessionTokenSql(user.FieldByName("token").AsString(), user.FieldByName("usuario_id").AsString(),
                                     user.FieldByName("nome").AsString(), "ZeltoWeb"),
               connection.get(), SqlTrace::kSecret);
    transaction.Commit();
    return DataSetToJsonText(user, "usuario", true, "", true, false);
}

}  // namespace zelto::jobs
