// The statements of the employee app's sessions: the login (the users with
// a login and the answer's row; the kit's builder writes the session row),
// the user behind a token and the session an occurrence is posted under. Every value from a request
// enters them as a quoted literal; they carry logins and tokens, so their
// callers trace them with literals masked.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

// The users that are not deleted and have this login, by id, with their
// stored password digest.
std::string UsersWithLoginSql(std::string_view login);
// The login answer's twelve columns for one user, with a new token from the
// database (lower-case). The fallbacks keep every member filled for the app.
std::string LoginRowSql(std::string_view usuario_id);

// usuario_id, empresa_id, pessoa_id and flagprivilegiado of the token's user
// (the user's own columns, never read through its company).
std::string TokenUserSql(std::string_view token);
// The session's user and the database server's time (no row for an unknown token).
std::string SessionOfTokenSql(std::string_view token);

}  // namespace zelto::jobs
