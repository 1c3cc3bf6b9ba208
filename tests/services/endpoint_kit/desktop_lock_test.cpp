// The desktop-session lock against a copy of the demo database: a record
// counts as held only when a desktop session on another database connection
// registered exactly that table and id.
#include <gtest/gtest.h>

#include <string>

#include "data/session/connection.h"
#include "services/endpoint_kit/desktop_lock.h"
#include "tests/support/data_env.h"

namespace zelto {
namespace {

TEST(DesktopLockTest, OnlyAnotherConnectionsSessionHoldsTheRecord) {
    test::DataEnv env("kit_desk");
    auto connection = NewDatabaseConnection();
    const std::string own = std::to_string(connection->ServerConnectionId());
    // A server connection id no real session has, and this connection's own.
    env.Db().Execute(
        "insert into usuariosessao (usuariosessao_id, usuario_id, conn_id) values"
        " ('KIT-OUTRA', 'U-ANA', 999999999), ('KIT-PROPRIA', 'U-ANA', " + own + ");"
        "insert into usuariosessaoregistro (usuariosessaoregistro_id, usuariosessao_id, tabela, id, datahora) values"
        " ('KIT-R1', 'KIT-OUTRA', 'pedido', 'P-1', now()),"
        " ('KIT-R2', 'KIT-PROPRIA', 'pedido', 'P-2', now()),"
        " ('KIT-R3', 'KIT-PROPRIA', 'prevenda', 'V-1', now()),"
        " ('KIT-R4', 'KIT-OUTRA', 'prevenda', 'V-1', now()),"
        " ('KIT-R5', 'KIT-SEM-SESSAO', 'pedido', 'P-3', now())");
    const struct {
        const char* table;
        const char* id;
        bool held;
    } cases[] = {
        {"pedido", "P-1", true},     // another connection's session
        {"pedido", "P-2", false},    // this connection's own session
        {"prevenda", "V-1", true},   // both: the other one counts
        {"prevenda", "P-1", false},  // the id, but of another table
        {"pedido", "P-3", false},    // a record whose session has ended
        {"pedido", "P-4", false},    // nobody's
        {"pedido", "P-1' or 'x'='x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.id);
        EXPECT_EQ(FindRecordLock(c.table, c.id, *connection), c.held);
    }
}

}  // namespace
}  // namespace zelto
