/*
 * Both values are quoted. connection_id() is evaluated by the database for the connection running
 * the query, so that connection's own registrations never count as locks.
 */
#include "services/endpoint_kit/desktop_lock.h"

#include "data/dataset/sql_literals.h"

namespace zelto {

std::string RecordLockSql(std::string_view table, std::string_view id) {
    return "select s.*, r.datahora from usuariosessaoregistro r"
           " inner join usuariosessao s on (s.usuariosessao_id = r.usuariosessao_id)"
           " where r.tabela = " + SqlQuoted(table) + " and r.id = " + SqlQuoted(id) + " and s.conn_id <> connection_id() ";
}

}  // namespace zelto
