// Placeholder until these operations land.
#include <stdexcept>

#include "services/prevenda/controller.h"

namespace zelto::prevenda {
namespace {
// Throws std::runtime_error on each call; being [[noreturn]], it lets every function below compile
// with no return statement.
[[noreturn]] void NotYet() { throw std::runtime_error("not built yet"); }
}  // namespace
// Like each function in this file, it throws without using the connection it is given.
std::string GetTokenUserId(std::string_view, Connection&) { NotYet(); }
bool FindPreSaleLock(std::string_view, Connection&) { NotYet(); }
std::string ListPreSales(std::string_view) { NotYet(); }
std::string GetPreSale(std::string_view) { NotYet(); }
std::string SearchProductSummary(std::string_view) { NotYet(); }
std::string ListPriceTables() { NotYet(); }
std::string FindCustomer(std::string_view) { NotYet(); }
}  // namespace zelto::prevenda
