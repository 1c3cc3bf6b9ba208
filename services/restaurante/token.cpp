// The desktop-session lock of an order.
#include "services/endpoint_kit/desktop_lock.h"
#include "services/restaurante/operations.h"

namespace zelto::restaurante {

bool FindOrderLock(std::string_view pedido_id, Connection& connection) {
    return FindRecordLock("pedido", pedido_id, connection);
}

}  // namespace zelto::restaurante
