// Placeholder until these operations land.
#include <stdexcept>

#include "services/jobs/field_operations.h"

namespace zelto::jobs {
namespace {
// Throws on every call, and being [[noreturn]] it can be the whole body of each operation below
// with no return.
[[noreturn]] std::string NotYet() { throw std::runtime_error("not built yet"); }
}  // namespace
// Each of these thirteen operations discards its token and its other arguments and raises
// std::runtime_error with "not built yet", so a request routed here ends in the exception rather
// than a JSON envelope.
std::string CollectDeliveryManifest(std::string_view, std::string_view) { NotYet(); }
std::string SaveDeliveryControl(std::string_view) { NotYet(); }
std::string ListPendingDeliveries(std::string_view) { NotYet(); }
std::string GetDeviceCompanyCnpj(std::string_view) { NotYet(); }
std::string ListCollaboratorPositions(std::string_view) { NotYet(); }
std::string GetCollaboratorTrack(std::string_view) { NotYet(); }
std::string ListCashWithdrawalSettings(std::string_view) { NotYet(); }
std::string ToggleCashWithdrawal(std::string_view, std::string_view) { NotYet(); }
std::string GetShiftCalendar(std::string_view, std::string_view) { NotYet(); }
std::string QueueProductLabel(std::string_view, std::string_view) { NotYet(); }
std::string QueueCollectedItem(std::string_view, std::string_view) { NotYet(); }
std::string ListLabelQueue(std::string_view) { NotYet(); }
std::string ClearLabelQueue(std::string_view) { NotYet(); }
}  // namespace zelto::jobs
