// Placeholder until the uploads and the movement import land.
#include <stdexcept>

#include "services/bridge/controller.h"

namespace zelto::bridge {
namespace {
[[noreturn]] void NotYet() { throw std::runtime_error("not built yet"); }
}  // namespace
std::string GetFtpFolder() { NotYet(); }
void SaveBridgeUploadPart(std::unique_ptr<web::TMimePartDecoder>&, bool&, web::Response&) { NotYet(); }
void ReceiveBridgeUploads(web::Request&, web::Response&, std::string_view) { NotYet(); }
std::string StartMovementImport() { NotYet(); }
}  // namespace zelto::bridge
