// Placeholder until login and records land.
#include <stdexcept>

#include "services/jobs/controller.h"

namespace zelto::jobs {
namespace {
// Returns void, yet as [[noreturn]] it still ends the std::string functions below without a return
// statement.
[[noreturn]] void NotYet() { throw std::runtime_error("not built yet"); }
}  // namespace
std::string JobsHomePage() { NotYet(); }
std::string GetSamplePinsJson() { NotYet(); }
std::string EmployeeLogin(std::string_view, std::string_view) { NotYet(); }
// Checks nothing: it throws for every token, empty or not, so no caller ever gets past it.
void RequireSessionToken(std::string_view) { NotYet(); }
std::string ListPeople() { NotYet(); }
std::string GetHighestOrder() { NotYet(); }
std::string ListTableOrders(std::string_view) { NotYet(); }
std::string GetLookupTable(std::string_view, std::string_view) { NotYet(); }
std::string GetIntegrationPreSaleJson(std::string_view) { NotYet(); }
}  // namespace zelto::jobs
