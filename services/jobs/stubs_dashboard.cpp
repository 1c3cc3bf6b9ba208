// Placeholder until these operations land.
#include <stdexcept>

#include "services/jobs/dashboard.h"

namespace zelto::jobs {
namespace {
// Declared to return std::string so it can stand where a value is due, yet it never returns and
// always throws runtime_error.
[[noreturn]] std::string NotYet() { throw std::runtime_error("not built yet"); }
}  // namespace
std::optional<DashboardPeriod> DashboardPeriodOf(std::string_view, DateTime) { NotYet(); }
std::string GetMobileDashboard(std::string_view, std::string_view, const std::optional<DashboardPeriod>&) { NotYet(); }
}  // namespace zelto::jobs
