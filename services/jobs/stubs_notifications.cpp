// Placeholder until notifications, the poll, occurrences and uploads land.
#include <stdexcept>

#include "services/jobs/controller.h"

namespace zelto::jobs {
namespace {
// Always throws std::runtime_error, and the functions below call it as their whole body.
[[noreturn]] void NotYet() { throw std::runtime_error("not built yet"); }
}  // namespace
std::string GetChatNotifications(std::string_view) { NotYet(); }
std::string GetAlertNotifications(std::string_view) { NotYet(); }
std::string PollDeviceNotifications(const DevicePoll&) { NotYet(); }
void RecordDeviceTelemetry(const DevicePoll&) { NotYet(); }
std::string SaveAppOccurrence(std::string_view, std::string_view) { NotYet(); }
// Both upload handlers throw before they touch the request, the response, the decoder or the bool
// flag, so nothing is written to the response.
void ReceiveJobsUploads(web::Request&, web::Response&) { NotYet(); }
void SaveJobsUploadPart(std::unique_ptr<web::TMimePartDecoder>&, bool&, web::Response&) { NotYet(); }
}  // namespace zelto::jobs
