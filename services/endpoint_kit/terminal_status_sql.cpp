#include "services/endpoint_kit/terminal_status_sql.h"

#include "data/sql_literals.h"

namespace zelto {

std::string DeleteTerminalStatusSql(const TerminalStatus& s) {
    return "delete from statusterminalpdv  where empresa_id =  " + SqlQuoted(s.empresa_id) +
           "   and cnpj = " + SqlQuoted(s.cnpj) + "   and numerocaixa = " + SqlQuoted(s.numerocaixa) +
           "   and terminal = " + SqlQuoted(s.terminal);
}

std::string InsertTerminalStatusSql(const TerminalStatus& s) {
    return "insert into statusterminalpdv (datahora, empresa_id, cnpj, numerocaixa, arquivosmatriz, arquivosloja,"
           " notaspendentes, idcarga, versao, terminal) values (Now(), " +
           SqlQuoted(s.empresa_id) + ", " + SqlQuoted(s.cnpj) + ", " + SqlQuoted(s.numerocaixa) + ", " +
           SqlQuoted(s.arquivosmatriz) + ", " + SqlQuoted(s.arquivosloja) + ", " + SqlQuoted(s.notaspendentes) +
           ", " + SqlQuoted(s.idcarga) + ", " + SqlQuoted(s.versao) + ", " + SqlQuoted(s.terminal) + ")";
}

}  // namespace zelto
