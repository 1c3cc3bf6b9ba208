/*
 * Checks a status report's key widths and builds its delete and insert statements. The delete
 * matches the same four keys the insert writes, so RequireTerminalKeysFit runs before both.
 */
#include "services/endpoint_kit/terminal_status_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/endpoint_kit/edge_values.h"

namespace zelto {

void RequireTerminalKeysFit(const TerminalStatus& s) {
    RequireKeyFits("empresa_id", s.empresa_id, kIdWidth);
    RequireKeyFits("cnpj", s.cnpj, 18);
    RequireKeyFits("numerocaixa", s.numerocaixa, 10);
    RequireKeyFits("terminal", s.terminal, 50);
    RequireKeyFits("idcarga", s.idcarga, 12);  // the load the till last took
}

std::string DeleteTerminalStatusSql(const TerminalStatus& s) {
    // All four keys must match, so a report differing only in its terminal name leaves the other
    // terminal's row alone.
    return "delete from statusterminalpdv  where empresa_id =  " + SqlQuoted(s.empresa_id) +
           "   and cnpj = " + SqlQuoted(s.cnpj) + "   and numerocaixa = " + SqlQuoted(s.numerocaixa) +
           "   and terminal = " + SqlQuoted(s.terminal);
}

std::string InsertTerminalStatusSql(const TerminalStatus& s) {
    // Now() takes the database server's clock, so every terminal's datahora shares one time base
    // however the tills' clocks differ; missing values are stored as '', never null.
    return "insert into statusterminalpdv (datahora, empresa_id, cnpj, numerocaixa, arquivosmatriz, arquivosloja,"
           " notaspendentes, idcarga, versao, terminal) values (Now(), " +
           SqlQuoted(s.empresa_id) + ", " + SqlQuoted(s.cnpj) + ", " + SqlQuoted(s.numerocaixa) + ", " +
           SqlQuoted(s.arquivosmatriz) + ", " + SqlQuoted(s.arquivosloja) + ", " + SqlQuoted(s.notaspendentes) +
           ", " + SqlQuoted(s.idcarga) + ", " + SqlQuoted(s.versao) + ", " + SqlQuoted(s.terminal) + ")";
}

}  // namespace zelto
