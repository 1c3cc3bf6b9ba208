// The statements of the session tokens, the manager-app login and the
// picture cache. Tokens, logins and passwords are credentials: the callers
// trace these statements with their literals masked.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// `columns` of the token (alias t) and its user (alias u) when that user is
// not deleted; no row otherwise. `joins` follow the user's join, and
// `condition` (" and ...") narrows the row further. Every app's token check
// reads its user through this one statement.
std::string LiveTokenUserSql(std::string_view columns, std::string_view token, std::string_view joins = {},
                             std::string_view condition = {});

// The token's user id and deleted flag (the user columns null when the user
// does not exist; no row for an unknown token).
std::string TokenUserStateSql(std::string_view token);
// A row when the token's user is not deleted and the token's login date is
// the database server's current date.
std::string TokenOfTodaySql(std::string_view token);
// The user row of the token (not deleted), with its contact e-mail and picture.
std::string TokenUserReplySql(std::string_view token);
// empresa_id, usuario_id and pessoa_id of the token's user (not deleted).
std::string TokenContextSql(std::string_view token);

// The users that are not deleted and have this login, with their contact
// e-mail and picture.
std::string LoginUsersSql(std::string_view login);
// A login's session row for the app `aplicativo`, dated the database
// server's current date (at midnight), persistent and marked as the web
// service's.
std::string InsertSessionTokenSql(std::string_view token, std::string_view usuario_id, std::string_view nome,
                                  std::string_view aplicativo);

// The picture row of `imagem`.
std::string PictureSql(std::string_view imagem_id);

}  // namespace zelto
