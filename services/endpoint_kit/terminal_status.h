// The tills' status report, one row per terminal (company, CNPJ, till
// number, terminal). The core endpoint and the bridge both answer it with
// the same route: the core on a connection of its own, the bridge on the
// service-wide connection.
#pragma once

#include <string>

#include "data/session/connection.h"
#include "services/endpoint_kit/terminal_status_sql.h"
#include "web/rest_route.h"

namespace zelto {

// The report's nine request parameters, as sent.
TerminalStatus ReadTerminalStatus(const web::Request& request);

// Replaces the terminal's last report by this one, in one transaction on
// `connection`. The table has no unique key on the terminal, so a lock named
// after the terminal keeps two reports of it from interleaving (on this
// service or another sharing the database): with none stored yet, both would
// find nothing to delete and both insert. A report that cannot have the lock
// in time, or whose statements fail, raises and changes nothing.
void SaveTerminalStatus(Connection& connection, const TerminalStatus& status);

enum class TerminalStatusConnection { kOwn, kServiceWide };

// The "statusterminalpdv" operation: stores the request's report and
// answers "Y"; a failure reaches the 500 answer.
std::string ReportTerminalStatus(const web::Request& request, TerminalStatusConnection connection);

}  // namespace zelto
