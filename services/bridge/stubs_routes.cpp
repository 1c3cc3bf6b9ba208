// Placeholder until the route operations land.
#include <stdexcept>

#include "services/bridge/controller.h"

namespace zelto::bridge {
namespace {
// Being [[noreturn]], it lets the value-returning functions below end with this call and no return
// statement. It always throws std::runtime_error.
[[noreturn]] void NotYet() { throw std::runtime_error("not built yet"); }
}  // namespace
// Each function in this list ends by throwing from NotYet, so a caller gets the exception instead
// of a page or a value.
std::string BridgeHomePage() { NotYet(); }
std::string BridgeStatusLines() { NotYet(); }
int CountFiles(const std::string&) { NotYet(); }
std::string RecentLoadsPage() { NotYet(); }
std::string GetLatestLoadId(std::string_view, std::string_view) { NotYet(); }
std::string GetPdvLoadZipPath(std::string_view) { NotYet(); }
std::string GetGeneralLoadZipPath(std::string_view) { NotYet(); }
std::string GetJsonLoadZipPath(std::string_view) { NotYet(); }
void SendLoadPackage(std::string_view, std::string_view, web::Response&) { NotYet(); }
std::string LoadLockFilePath() { NotYet(); }
// Yields neither true nor false, because the call throws before any result.
bool AcquireLoadLock() { NotYet(); }
void ReleaseLoadLock() { NotYet(); }
std::string GenerateLoads(std::string_view) { NotYet(); }
void SaveTerminalStatusShared(std::string_view, std::string_view, std::string_view, std::string_view,
                              std::string_view, std::string_view, std::string_view, std::string_view,
                              std::string_view) {
    NotYet();
}
std::string ServerDateTimeJson() { NotYet(); }
}  // namespace zelto::bridge
