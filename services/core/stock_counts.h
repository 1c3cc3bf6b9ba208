// Stock counts and occurrences (`ocorrenciaproduto`): processing a count
// into the recount occurrence, recomputing an occurrence's stock, the
// occurrence and purchase-order lists, the occurrence page, the NF-e key,
// products by location and stock rows. Every operation takes texts and
// returns its whole reply text.
#pragma once

#include <string>
#include <string_view>

namespace zelto::core {

std::string ProcessStockCount(std::string_view id, std::string_view usuario_id);
std::string ProcessStockCountChecked(std::string_view id, std::string_view usuario_id);
std::string RecalculateOccurrenceStock(std::string_view id);
std::string GetOccurrences(std::string_view data, std::string_view ocorrenciaproduto_id, std::string_view empresa_id);
std::string GetOpenPurchaseOrders(std::string_view data, std::string_view pedidoentrada_id,
                                  std::string_view empresa_id);
std::string OccurrencePage(std::string_view id);
std::string GetOccurrenceInvoiceKey(std::string_view id);
std::string GetProductsByLocation(std::string_view localizacao_id);
std::string GetProductStock(std::string_view empresa_id, std::string_view estoque_id);

}  // namespace zelto::core
