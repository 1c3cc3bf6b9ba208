// The SQL texts behind the employee app's field operations (delivery
// manifests and reports, device positions, cash-withdrawal settings, the
// shift calendar, the label and collector queues). Every value from a request enters
// them as a quoted literal. They live in a namespace of their own, apart from
// the other operations' readers of the same names.
#pragma once

#include <string>
#include <string_view>

#include "data/connection.h"
#include "services/jobs/token_user.h"
#include "util/datetime.h"

namespace zelto::jobs::field {

// ---- delivery manifests and reports ----

std::string DeviceOwnerPersonSql(std::string_view imei);
std::string ManifestSql(std::string_view ocorrenciaproduto_id);
// Marks the manifest collected today, unless it already is: the statement
// changes no row when another request collected it first.
std::string MarkManifestCollectedSql(std::string_view ocorrenciaproduto_id, DateTime today);
std::string DeliveryControlSql(std::string_view controleentrega_id);
std::string ManifestItemsSql(std::string_view ocorrenciaproduto_id);
std::string PendingDeliveriesSql(std::string_view imei);
std::string DeliveryReasonsSql();
std::string DeviceCompanyCnpjSql(std::string_view imei);

// ---- positions and tracks ----

std::string CollaboratorPositionsSql();
std::string CollaboratorTrackSql(std::string_view pessoa_id);

// ---- cash withdrawals ----

std::string CashWithdrawalSettingsSql();
std::string ToggleCashWithdrawalSql(std::string_view pessoaempresa_id);

// ---- shift calendar ----

// The calendar's events of the plans of `empresa_id` (every company when it
// is empty).
std::string ShiftCalendarSql(std::string_view empresa_id);

// ---- label and collector queues ----

std::string QueueLabelSql(std::string_view produto_id, std::string_view empresa_id);
std::string QueueCollectedItemSql(std::string_view produto_id, std::string_view empresa_id,
                                  std::string_view usuario_id);
// "n": every row of the queue, all companies together.
std::string LabelQueueCountSql();
std::string CollectorQueueCountSql();
std::string LabelQueueSql(std::string_view empresa_id);
std::string ClearLabelQueueSql(std::string_view empresa_id);

}  // namespace zelto::jobs::field
