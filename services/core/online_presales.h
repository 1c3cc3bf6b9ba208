// Online pre-sales and invoicing, terminal status, generic table rows and
// the delivery platform's sign-in token. Every operation takes texts and
// returns its whole reply text (the routes that answer a fixed text say so).
#pragma once

#include <string>
#include <string_view>

namespace zelto::core {

std::string GetOnlinePreSales(std::string_view data, std::string_view prevenda_id, std::string_view empresa_id);
std::string GetPreSaleDetail(std::string_view id);
// "Y" once invoiced; "N|Pré-venda não encontrada" for an id that matches no pre-sale.
std::string InvoicePreSale(std::string_view prevenda_id, std::string_view documentocupom_id,
                           std::string_view numeroserie);
std::string GetTableRow(std::string_view tabela, std::string_view id);
void PostTableData(std::string_view jsondata, std::string_view tabela);
std::string GetRappiToken(std::string_view empresa_id);

}  // namespace zelto::core
