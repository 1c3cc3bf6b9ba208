// Placeholder bodies until the operations are written.
#include "services/core/online_presales.h"

#include <stdexcept>

namespace zelto::core {

// Gives the online pre-sale, terminal status, table row and platform token operations bodies that
// all throw std::logic_error naming the operation. A call through these definitions therefore
// never returns a reply, and the route sees an exception instead.
std::string GetOnlinePreSales(std::string_view , std::string_view , std::string_view ) { throw std::logic_error("GetOnlinePreSales: not built yet"); }

std::string GetPreSaleDetail(std::string_view ) { throw std::logic_error("GetPreSaleDetail: not built yet"); }

std::string InvoicePreSale(std::string_view , std::string_view , std::string_view ) { throw std::logic_error("InvoicePreSale: not built yet"); }

void SaveTerminalStatus(std::string_view , std::string_view , std::string_view , std::string_view , std::string_view , std::string_view , std::string_view , std::string_view , std::string_view ) { throw std::logic_error("SaveTerminalStatus: not built yet"); }

std::string GetTableRow(std::string_view , std::string_view ) { throw std::logic_error("GetTableRow: not built yet"); }

void PostTableData(std::string_view , std::string_view ) { throw std::logic_error("PostTableData: not built yet"); }

std::string GetRappiToken(std::string_view ) { throw std::logic_error("GetRappiToken: not built yet"); }


}  // namespace zelto::core
