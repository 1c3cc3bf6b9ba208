// The manager-app login: checks the login and password against `usuario` and
// writes a token row.
#include <cctype>

#include "data/json/json_status.h"
#include "data/session/query.h"
#include "data/saver/sequence.h"
#include "services/endpoint_kit/session_token_sql.h"
#include "services/endpoint_kit/session_token.h"
#include "services/endpoint_kit/session_token_reply.h"
#include "util/cipher.h"
#include "util/text.h"

namespace zelto {

namespace {

// A stored password of 32 hexadecimal digits is an MD5 digest: it matches
// only the password whose digest it is, never its own text typed in.
bool LooksLikeMd5Digest(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Compares without an early exit, so the time taken says nothing about how
// much of a stored password matched.
bool SameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool PasswordMatches(std::string_view stored, std::string_view typed, std::string_view typed_md5) {
    if (LooksLikeMd5Digest(stored)) return SameBytes(ToLowerAscii(stored), typed_md5);
    return SameBytes(stored, typed);
}

}  // namespace

std::string SecureLogin(std::string_view login, std::string_view password) {
    const std::string typed_md5 = Md5Hex(password, true);
    auto connection = NewDatabaseConnection();

    // The password is compared here rather than in the statement, so neither
    // it nor its digest ever travels in SQL text (or lands in a trace file).
    DataSet users;
    OpenQuery(users, LoginUsersSql(login), connection.get(), SqlTrace::kSecret);
    bool found = false;
    if (users.Active()) {
        const size_t senha = users.FieldIndex("senha");
        for (users.First(); !users.Eof(); users.Next()) {
            if (PasswordMatches(users.CurrentRow().TextView(senha), password, typed_md5)) {
                found = true;
                break;
            }
        }
    }
    if (!found) return JsonResultMessage2(false, "Login ou senha inválidos");

    const std::string token = NewGuidKey();
    // The login date is the database server's, the clock the token checks
    // compare it with, so a fresh token is valid wherever the clocks differ.
    Transaction transaction = BeginConnectionTransaction(*connection);
    ExecuteSQL(InsertSessionTokenSql(token, users.FieldByName("usuario_id").AsString(),
                                     users.FieldByName("nome").AsString(), "ZeltoWebToken"),
               connection.get(), SqlTrace::kSecret);
    transaction.Commit();
    return UserReplyJson(users, token, *connection);
}

}  // namespace zelto
