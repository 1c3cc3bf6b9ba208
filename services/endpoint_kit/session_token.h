// Session tokens of the apps, the manager-app login and the picture cache
// that the user replies point to. (Request bodies: services/endpoint_kit/request_body.h.)
//
// A token is the id of a row of `usuariosessaotoken`, written when a user
// logs in. Each app endpoint checks tokens under its own rule; the operations
// here read a token (is it from today, who is its user, which company, user
// and person it stands for) and write one (the manager-app login). Every
// operation opens its own database connection and frees it before returning.
#pragma once

#include <string>
#include <string_view>

#include "data/session/connection.h"

namespace zelto {

// The app endpoints' token rule (waiter, employee app): a token row with this
// id exists and names a user that exists and is not deleted. No date limit.
bool IsSessionTokenValid(std::string_view token);

// True when a token row with this id exists, its login date is the database
// server's current date, and its user exists and is not deleted.
bool IsSessionTokenOfToday(std::string_view token);

// The user reply of the token's user (not deleted; no date test), or
// {"success":false,"message":"Token expirado"}.
std::string SessionUserJson(std::string_view token);

// "empresa_id", "usuario_id" or "pessoa_id" of the token's user (not deleted;
// no date test); empty when no row has this id or the value is null. Another
// column name raises DataSetError.
std::string SessionContext(std::string_view token, std::string_view column);

// Logs a user in: a user that is not deleted, with this login, whose stored
// password is the typed one or its lower-case MD5 digest, gets a new token row
// stamped with the database server's date, and the answer is the user reply
// with that token. Otherwise {"success":false,"message":"Login ou senha inválidos"}
// and nothing is written. A stored digest typed as the password is refused.
std::string SecureLogin(std::string_view login, std::string_view password);

// Program folder + "webapps/zelto/public/img/" + id + ".jpg".
std::string ImageCachePath(std::string_view image_id);
// True when the picture's cache file exists now: an existing file is kept as
// it is; otherwise the bytes of `imagem` of that id are written (under a
// temporary name, then renamed into place). False when the row or its bytes
// are missing, or the id cannot name a file. Runs its query on `connection`.
bool EnsureImageCached(std::string_view image_id, Connection& connection);

}  // namespace zelto
