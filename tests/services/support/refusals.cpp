/*
 * Supplies two refusal helpers shared by the endpoint suites. The first returns a fixed table of
 * tokens, built once on the first call. The second writes a session row and a record row that mark
 * a record as open.
 */
#include "tests/services/support/refusals.h"

#include <atomic>
#include <string>

namespace zelto::test {

const std::vector<RefusedToken>& TokensOfNoValidUser() {
    static const std::vector<RefusedToken> tokens = {
        {"TOK-NENHUM", "no such token"},
        {"", "no token"},
        {"TOK-DEL", "a deleted user's token"},
        {"TOK-SEMUSUARIO", "a token of a user that does not exist"},
    };
    return tokens;
}

void HoldInDesktopSession(AppTestEnv& env, std::string_view table, std::string_view id) {
    // Static and atomic, so each call in the process gets a fresh number and the ids "DS-1",
    // "DS-2", and so on never repeat.
    static std::atomic<int> counter{0};
    const std::string n = std::to_string(++counter);
    // A server connection id no real session has.
    env.Db().Execute("insert into usuariosessao (usuariosessao_id, usuario_id, conn_id) values ('DS-" + n +
                     "', 'U-ANA', 999999999)");
    env.Db().Execute("insert into usuariosessaoregistro (usuariosessaoregistro_id, usuariosessao_id, tabela, id,"
                     " datahora) values ('DR-" + n + "', 'DS-" + n + "', '" + std::string(table) + "', '" +
                     std::string(id) + "', now())");
}

}  // namespace zelto::test
