// The statements of the tills' status report (terminal_status.h keeps the
// report): a till that reports through the core endpoint or the bridge
// leaves the same row behind.
#pragma once

#include <string>

namespace zelto {

// One report as the till sends it; every value arrives as text and is stored
// as text ('' for a missing one, never null).
struct TerminalStatus {
    std::string cnpj, empresa_id, numerocaixa, arquivosmatriz, arquivosloja, idcarga, notaspendentes, versao,
        terminal;
};

// Raises EdgeValueError (services/endpoint_kit/edge_values.h) when a key of
// the report (company, CNPJ, till number, terminal) is wider than its column:
// cut, it would no longer match the row its next report replaces; and when
// the load id is: cut, it would name another load.
void RequireTerminalKeysFit(const TerminalStatus& status);

// Removes the last report of the till (company, CNPJ, till number, terminal).
std::string DeleteTerminalStatusSql(const TerminalStatus& status);
// The new report, stamped with the database server's clock.
std::string InsertTerminalStatusSql(const TerminalStatus& status);

}  // namespace zelto
