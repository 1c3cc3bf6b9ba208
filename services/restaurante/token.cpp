// The waiter's token rule and the desktop-session lock of an order.
#include "data/query.h"
#include "data/sql_literals.h"
#include "services/endpoint_kit/desktop_lock.h"
#include "services/restaurante/controller.h"

namespace zelto {

bool IsRestaurantTokenValid(std::string_view token) {
    if (token.empty()) return false;
    DataSet user;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(user,
                  "select u.usuario_id, u.flagexcluido from usuariosessaotoken s"
                  " left join usuario u on (u.usuario_id = s.usuario_id) where usuariosessaotoken_id = " +
                      SqlQuoted(token),
                  connection.get(), SqlTrace::kSecret);
    }
    if (user.IsEmpty()) return false;
    user.First();
    // A deleted user's tokens are worth nothing.
    const std::string deleted = user.FieldByName("flagexcluido").AsString();
    return !user.FieldByName("usuario_id").AsString().empty() && (deleted.empty() || deleted == "0");
}

bool FindOrderLock(std::string_view pedido_id, Connection& connection) {
    return FindRecordLock("pedido", pedido_id, connection);
}

}  // namespace zelto
