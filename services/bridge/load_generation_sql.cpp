#include "services/bridge/load_generation_sql.h"

#include "data/sql_literals.h"

namespace zelto::bridge {

std::string LoadDefinitionSql(std::string_view id) {
    const std::string quoted = SqlQuoted(id);
    return "select c.* from cargapadrao c inner join empresa e on (e.empresa_id = c.empresa_id) where "
           "((c.cargapadrao_id = " +
           quoted + ") or (c.codigo = " + quoted + "))";
}

}  // namespace zelto::bridge
