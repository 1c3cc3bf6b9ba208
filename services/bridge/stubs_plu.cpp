// Placeholder until the scale file lands.
#include "services/bridge/loads.h"

namespace zelto::bridge {
std::string GeneratePluFile(std::string_view, std::string_view) { return "not built yet"; }
}  // namespace zelto::bridge
