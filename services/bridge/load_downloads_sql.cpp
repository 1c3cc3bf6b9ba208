/*
 * Builds the SQL for the download checks, passing each outside value through SqlQuoted before it
 * is joined into the text.
 */
#include "services/bridge/load_downloads_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::bridge {

// The join goes through the price table, not the company, so max(id) spans every company on the
// CNPJ's table.
std::string LatestLoadIdByPriceTableSql(std::string_view cnpj, std::string_view tipo) {
    return "select max(id) id from cargahistorico c inner join empresa e on (e.tabelapreco_id = c.tabelapreco_id) "
           "inner join pessoa p on (e.pessoa_id = p.pessoa_id) where p.cnpj = " +
           SqlQuoted(cnpj) + " and c.tipocarga = " + SqlQuoted(tipo);
}

// Joined on empresa_id instead, so only the CNPJ's own company counts.
std::string LatestPdvLoadIdOfCompanySql(std::string_view cnpj) {
    return "select max(id) id from cargahistorico c inner join empresa e on (e.empresa_id = c.empresa_id) "
           "inner join pessoa p on (e.pessoa_id = p.pessoa_id) where p.cnpj = " +
           SqlQuoted(cnpj) + " and c.tipocarga = 'PDV'";
}

// The id is quoted like the other values, even when it holds only digits.
std::string LoadCompanyCnpjSql(std::string_view id) {
    return "select p.cnpj from cargahistorico c inner join empresa e on (c.empresa_id = e.empresa_id) "
           "inner join pessoa p on (p.pessoa_id = e.pessoa_id) where c.id = " +
           SqlQuoted(id);
}

}  // namespace zelto::bridge
