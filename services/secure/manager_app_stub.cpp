// Placeholder bodies until the operations are written.
#include <stdexcept>

#include "services/secure/manager_app.h"

namespace zelto {

// These define the zelto:: declarations of manager_app.h, not the zelto::secure ones of
// operations.h.
std::string PendingRemoteReleasesJson() { throw std::logic_error("PendingRemoteReleasesJson: not built yet"); }
std::string RemoteReleaseJson(std::string_view) { throw std::logic_error("RemoteReleaseJson: not built yet"); }
// Like every body here, it throws std::logic_error on each call, so a caller gets an exception
// instead of a reply.
bool ResolveRemoteRelease(std::string_view, std::string_view, std::string_view, bool) {
    throw std::logic_error("ResolveRemoteRelease: not built yet");
}
std::string DashboardSummaryJson() { throw std::logic_error("DashboardSummaryJson: not built yet"); }
std::string SalesMonitorJson(std::string_view) { throw std::logic_error("SalesMonitorJson: not built yet"); }
std::string SaveDataCollection(std::string_view) { throw std::logic_error("SaveDataCollection: not built yet"); }

}  // namespace zelto
