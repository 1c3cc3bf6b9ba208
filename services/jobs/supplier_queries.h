// The supplier's views in the employee app: a supplier signs in through a
// desktop session of the ERP, whose id the app sends as "token". Each
// operation finds the supplier of that session (else "<strong>Login ou senha
// inválidos</strong>"), opens its own connection, frees it on every path, and
// returns its list envelope.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

std::string GetSupplierVisitDays(std::string_view token);           // visitadia
std::string GetSupplierReturnsStockItems(std::string_view token);   // getrmaestoqueitem
std::string GetSupplierTopFive(std::string_view token);             // getTopFiveProdForn
std::string GetSupplierDownFive(std::string_view token);            // getDownFiveProdForn
std::string GetSupplierReceivables(std::string_view token);         // getTituloReceber
std::string GetSupplierPayables(std::string_view token);            // getTituloPagar
std::string GetSupplierReturnsStockTotal(std::string_view token);   // getrmaestoquevalortotal
std::string GetSupplierNotesNotReleased(std::string_view token);    // GetNFeNaoLiberadaRecebimento
std::string GetSupplierNotesReleased(std::string_view token);       // GetNFeLiberadaRecebimento

}  // namespace zelto::jobs
