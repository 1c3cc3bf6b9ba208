// Placeholder until the catalogue lands.
#include <stdexcept>

#include "services/jobs/controller.h"

namespace zelto::jobs {
namespace {
// Marked [[noreturn]] and always throwing, it lets each function below end with a call to it and
// no return statement, though each declares a std::string result.
[[noreturn]] void NotYet() { throw std::runtime_error("not built yet"); }
}  // namespace
// Every operation here ignores its arguments, so a caller gets the runtime_error and never an
// answer.
std::string ListAppProducts(std::string_view) { NotYet(); }
std::string GetAppProduct(std::string_view, std::string_view) { NotYet(); }
std::string SearchAppProducts(std::string_view, std::string_view, std::string_view) { NotYet(); }
std::string ListWeekPriceChanges(std::string_view) { NotYet(); }
std::string GetCategoryMenu(std::string_view) { NotYet(); }
std::string ListCategories() { NotYet(); }
std::string ListStockByCompany(std::string_view) { NotYet(); }
std::string ListProductPrices() { NotYet(); }
std::string ListProductImages() { NotYet(); }
}  // namespace zelto::jobs
