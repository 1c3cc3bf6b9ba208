// The statements of the delivery routes (delivery_manifests.cpp): the
// manifests a device collects, their items, the deliveries still open and
// their outcomes. Every value from a request enters as a quoted literal.
#pragma once

#include <string>
#include <string_view>

#include "util/datetime.h"

namespace zelto::jobs {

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

}  // namespace zelto::jobs
