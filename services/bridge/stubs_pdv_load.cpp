// Placeholder until the terminal load lands.
#include <stdexcept>

#include "services/bridge/loads.h"

namespace zelto::bridge {
void GeneratePdvLoad(std::string_view, std::string_view, std::string_view, std::string_view, std::string_view) {
    throw std::runtime_error("not built yet");
}
}  // namespace zelto::bridge
