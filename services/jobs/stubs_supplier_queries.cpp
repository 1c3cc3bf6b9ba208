// Placeholder until these operations land.
#include <stdexcept>

#include "services/jobs/supplier_queries.h"

namespace zelto::jobs {
namespace {
// Never returns: each call throws std::runtime_error with "not built yet".
[[noreturn]] std::string NotYet() { throw std::runtime_error("not built yet"); }
}  // namespace
// These nine supplier views do no session lookup: the token is never read, so even an empty token
// gets the exception rather than the refusal text.
std::string GetSupplierVisitDays(std::string_view) { NotYet(); }
std::string GetSupplierReturnsStockItems(std::string_view) { NotYet(); }
std::string GetSupplierTopFive(std::string_view) { NotYet(); }
std::string GetSupplierDownFive(std::string_view) { NotYet(); }
std::string GetSupplierReceivables(std::string_view) { NotYet(); }
std::string GetSupplierPayables(std::string_view) { NotYet(); }
std::string GetSupplierReturnsStockTotal(std::string_view) { NotYet(); }
std::string GetSupplierNotesNotReleased(std::string_view) { NotYet(); }
std::string GetSupplierNotesReleased(std::string_view) { NotYet(); }
}  // namespace zelto::jobs
