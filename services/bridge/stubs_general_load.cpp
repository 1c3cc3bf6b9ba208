// Placeholder until the general and JSON loads land.
#include <stdexcept>

#include "services/bridge/loads.h"

namespace zelto::bridge {
namespace {
[[noreturn]] void NotYet() { throw std::runtime_error("not built yet"); }
}  // namespace
void GenerateGeneralLoad(std::string_view, std::string_view) { NotYet(); }
void GenerateJsonLoad(std::string_view, std::string_view, std::string_view, std::string_view) { NotYet(); }
void SeedLoadTables(Connection&) { NotYet(); }
void RebuildProductSummary(Connection&) { NotYet(); }
}  // namespace zelto::bridge
