// The employee app's field operations: delivery manifests and reports, the
// device's company, staff positions and tracks, cash-withdrawal settings,
// the shift calendar, and the label and collector queues. Each operation
// opens its own connection, frees it on every path, and returns its reply.
#pragma once

#include <string>
#include <string_view>

#include "data/connection.h"
#include "data/sql_trace.h"

namespace zelto::jobs {

std::string CollectDeliveryManifest(std::string_view imei, std::string_view romaneio);
std::string SaveDeliveryControl(std::string_view data);
std::string ListPendingDeliveries(std::string_view imei);
std::string GetDeviceCompanyCnpj(std::string_view imei);
std::string ListCollaboratorPositions(std::string_view token);
// The track of the token's own user; the route passes the token as "imei".
std::string GetCollaboratorTrack(std::string_view token);
std::string ListCashWithdrawalSettings(std::string_view token);
std::string ToggleCashWithdrawal(std::string_view token, std::string_view pessoaempresa_id);
std::string GetShiftCalendar(std::string_view token, std::string_view empresa_id);
std::string QueueProductLabel(std::string_view token, std::string_view id);
std::string QueueCollectedItem(std::string_view token, std::string_view id);
std::string ListLabelQueue(std::string_view empresa_id);
std::string ClearLabelQueue(std::string_view empresa_id);

// Whom a collected manifest is filed under: the person of the device
// registered with this IMEI, else the user of the session token whose id the
// text is (a device the store never registered sends its token); empty when
// neither. On a connection of its own.
std::string ResolveDeviceOwner(std::string_view imei);
// The named field of the query's first row on `connection`, as text; empty
// when there is no row. A field the result lacks raises DataSetError.
std::string QueryFieldOnConnection(std::string_view sql, std::string_view field, Connection& connection,
                                   SqlTrace trace = SqlTrace::kPlain);

}  // namespace zelto::jobs
