// Placeholder until these operations land.
#include <stdexcept>

#include "services/prevenda/controller.h"

namespace zelto::prevenda {
namespace {
// Throws std::runtime_error on each call; [[noreturn]] lets the functions below compile without
// returning a string.
[[noreturn]] void NotYet() { throw std::runtime_error("not built yet"); }
}  // namespace
// Throws on every call; its six text parameters are unnamed and never read.
std::string CreatePreSale(std::string_view, std::string_view, std::string_view, std::string_view, std::string_view, std::string_view) { NotYet(); }
std::string UpdatePreSaleCustomer(std::string_view, std::string_view, std::string_view, std::string_view, std::string_view, std::string_view) { NotYet(); }
// The CustomerInput and PetInput arguments here and below are ignored the same way.
std::string SaveCustomer(std::string_view, const CustomerInput&) { NotYet(); }
std::string AddPreSaleItem(std::string_view, std::string_view) { NotYet(); }
std::string RemovePreSaleItem(std::string_view, std::string_view) { NotYet(); }
std::string SavePet(std::string_view, const PetInput&) { NotYet(); }
}  // namespace zelto::prevenda
