// The manager app's operations: remote approval requests that point-of-sale
// operators raise and managers answer, the dashboard counters, the sales
// monitor and the posting of data collections from handheld devices. Each
// operation opens its own database connection and returns its whole reply.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// ---- approvals (remote_releases.cpp)
std::string PendingRemoteReleasesJson();
std::string RemoteReleaseJson(std::string_view id);
// True when the token's user may answer; then the answer has been stored.
bool ResolveRemoteRelease(std::string_view token, std::string_view id, std::string_view message, bool refuse);
std::string DashboardSummaryJson();

// ---- sales monitor (sales_monitor.cpp)
std::string SalesMonitorJson(std::string_view tipo);

// ---- data collector (data_collection.cpp)
std::string SaveDataCollection(std::string_view body);

}  // namespace zelto
