// Placeholder until these operations land.
#include <stdexcept>

#include "services/prevenda/controller.h"

namespace zelto::prevenda {
namespace {
// Throws std::runtime_error with the same text each time; [[noreturn]] lets the functions below
// end without a return statement.
[[noreturn]] void NotYet() { throw std::runtime_error("not built yet"); }
}  // namespace
// Every call throws, whatever its arguments.
std::string ClosePreSale(std::string_view, std::string_view) { NotYet(); }
std::string GeneratePreSaleOrder(std::string_view, std::string_view) { NotYet(); }
std::string BuildPreSaleReceipt(std::string_view) { NotYet(); }
std::string QueuePreSalePrint(std::string_view) { NotYet(); }
}  // namespace zelto::prevenda
