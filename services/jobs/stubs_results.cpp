// Placeholder until these operations land.
#include <stdexcept>

#include "services/jobs/results.h"

namespace zelto::jobs {
namespace {
// Being [[noreturn]] with a std::string return type, it only throws, so it never produces a value
// and callers need no return after it.
[[noreturn]] std::string NotYet() { throw std::runtime_error("not built yet"); }
}  // namespace
// All thirteen result operations ignore the token and any second argument and throw runtime_error
// with the same message, so every caller gets the exception in place of its list.
std::string GetGoalChampion(std::string_view, std::string_view) { NotYet(); }
std::string GetProductMix(std::string_view) { NotYet(); }
std::string GetCashBag(std::string_view, std::string_view) { NotYet(); }
std::string GetLargestSales(std::string_view) { NotYet(); }
std::string GetDailySales(std::string_view) { NotYet(); }
std::string GetStoreGoalPerformance(std::string_view) { NotYet(); }
std::string GetSixMonthSales(std::string_view) { NotYet(); }
std::string GetStoreGoals(std::string_view) { NotYet(); }
std::string GetWeekGoals(std::string_view) { NotYet(); }
std::string GetMonthAbsences(std::string_view) { NotYet(); }
std::string GetRegisterOpeningStatus(std::string_view) { NotYet(); }
std::string GetDayCashStatus(std::string_view) { NotYet(); }
std::string GetTopFiveAbsences(std::string_view) { NotYet(); }
}  // namespace zelto::jobs
