// The tills' status report, kept by two routes: the core endpoint's, on a
// connection of its own, and the bridge's, on the service-wide connection.
// Both write exactly these statements, so a till that reports through either
// leaves the same row behind.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// One report as the till sends it; every value arrives as text and is stored
// as text ('' for a missing one, never null).
struct TerminalStatus {
    std::string_view cnpj, empresa_id, numerocaixa, arquivosmatriz, arquivosloja, idcarga, notaspendentes, versao,
        terminal;
};

// Raises EdgeValueError (services/endpoint_kit/edge_values.h) when a key of
// the report (company, CNPJ, till number, terminal) is wider than its column:
// cut, it would no longer match the row its next report replaces.
void RequireTerminalKeysFit(const TerminalStatus& status);

// Removes the last report of the till (company, CNPJ, till number, terminal).
std::string DeleteTerminalStatusSql(const TerminalStatus& status);
// The new report, stamped with the database server's clock.
std::string InsertTerminalStatusSql(const TerminalStatus& status);

}  // namespace zelto
