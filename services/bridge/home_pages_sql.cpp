/*
 * Builds the two statements of the operators' pages from one shared select list and join,
 * differing only in the load column and its ending: grouped newest id per company and type, or the
 * ten newest rows.
 */
#include "services/bridge/home_pages_sql.h"

#include <string_view>

namespace zelto::bridge {

namespace {

// Ends in ", " so each statement appends its own load column.
constexpr std::string_view kLoadColumns =
    "select p.codigo, p.nome, p.cnpj, c.tipocarga tipo, ";
constexpr std::string_view kCompanyLoads =
    " from empresa e inner join pessoa p on (e.pessoa_id = p.pessoa_id) inner join cargahistorico c on "
    "(c.empresa_id = e.empresa_id) where c.tipocarga is not null";

}  // namespace

std::string NewestLoadsByCompanySql() {
    // "group by 1,2,3,4" counts select positions: codigo, nome, cnpj, tipo.
    return std::string(kLoadColumns) + "max(id) carga" + std::string(kCompanyLoads) + " group by 1,2,3,4";
}

std::string RecentLoadsSql() {
    return std::string(kLoadColumns) + "id carga" + std::string(kCompanyLoads) + " order by id desc limit 10";
}

}  // namespace zelto::bridge
