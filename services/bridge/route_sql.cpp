/*
 * Builds the statements of the bridge routes as text, and each outside value goes through
 * SqlQuoted before it is spliced in. The two load listings share one column prefix and one FROM
 * clause. They differ only in the load id column and in grouping or ordering.
 */
#include "services/bridge/route_sql.h"

#include "data/sql_literals.h"

namespace zelto::bridge {

namespace {

// Ends with a comma, so the caller appends the load id column before the FROM clause.
constexpr std::string_view kLoadColumns =
    "select p.codigo, p.nome, p.cnpj, c.tipocarga tipo, ";
constexpr std::string_view kCompanyLoads =
    " from empresa e inner join pessoa p on (e.pessoa_id = p.pessoa_id) inner join cargahistorico c on "
    "(c.empresa_id = e.empresa_id) where c.tipocarga is not null";

}  // namespace

std::string NewestLoadsByCompanySql() {
    // Grouping by the first four columns keeps one row per company and load type, with the highest
    // id as carga.
    return std::string(kLoadColumns) + "max(id) carga" + std::string(kCompanyLoads) + " group by 1,2,3,4";
}

std::string RecentLoadsSql() {
    return std::string(kLoadColumns) + "id carga" + std::string(kCompanyLoads) + " order by id desc limit 10";
}

std::string LatestLoadIdByPriceTableSql(std::string_view cnpj, std::string_view tipo) {
    // Joined on the price table rather than the company, so loads of other companies sharing that
    // table count too. max over no rows gives null.
    return "select max(id) id from cargahistorico c inner join empresa e on (e.tabelapreco_id = c.tabelapreco_id) "
           "inner join pessoa p on (e.pessoa_id = p.pessoa_id) where p.cnpj = " +
           SqlQuoted(cnpj) + " and c.tipocarga = " + SqlQuoted(tipo);
}

std::string LatestPdvLoadIdOfCompanySql(std::string_view cnpj) {
    return "select max(id) id from cargahistorico c inner join empresa e on (e.empresa_id = c.empresa_id) "
           "inner join pessoa p on (e.pessoa_id = p.pessoa_id) where p.cnpj = " +
           SqlQuoted(cnpj) + " and c.tipocarga = 'PDV'";
}

std::string LoadCompanyCnpjSql(std::string_view id) {
    return "select p.cnpj from cargahistorico c inner join empresa e on (c.empresa_id = e.empresa_id) "
           "inner join pessoa p on (p.pessoa_id = e.pessoa_id) where c.id = " +
           SqlQuoted(id);
}

std::string LoadDefinitionSql(std::string_view id) {
    const std::string quoted = SqlQuoted(id);
    return "select c.* from cargapadrao c inner join empresa e on (e.empresa_id = c.empresa_id) where "
           "((c.cargapadrao_id = " +
           quoted + ") or (c.codigo = " + quoted + "))";
}

std::string ServerClockSql() { return "select now() datetime"; }

}  // namespace zelto::bridge
