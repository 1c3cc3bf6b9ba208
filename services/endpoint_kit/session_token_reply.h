// The user reply shared by the token lookup and the login.
#pragma once

#include <string>
#include <string_view>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"

namespace zelto {

// {"success":true,"data":{"id","login","token","email","empresa_id","image"}},
// every value a JSON string, from the current row of a user query that has
// the columns usuario_id, login, emailcontato, empresa_id and imagem_id.
// "image" is the cache URL when the person's picture can be cached, else "".
std::string UserReplyJson(DataSet& user, std::string_view token, Connection& connection);

}  // namespace zelto
