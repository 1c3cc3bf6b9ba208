// The management results of the employee app: goals, sales series, the
// product mix, largest sales, absences, register status and cash bags. Each
// operation applies its own token rule, opens its own connection, frees it
// on every path, and returns its reply.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

std::string GetGoalChampion(std::string_view token, std::string_view empresa_id);              // getcampeaometavenda
std::string GetProductMix(std::string_view token);                                              // produto/getdesempenhomixmroduto
std::string GetCashBag(std::string_view token, std::string_view numerolacre);                   // financeiro/consultamalotecaixa
std::string GetLargestSales(std::string_view token);                                            // getmaxvendaoperador
std::string GetDailySales(std::string_view token);                                              // GetVendaVendaDiaDia
std::string GetStoreGoalPerformance(std::string_view token);                                    // GetDesempenhoMetaLoja
std::string GetSixMonthSales(std::string_view token);                                           // GetDesempenhoVenda6Mes
std::string GetStoreGoals(std::string_view token);                                              // GetMetaLojas
std::string GetWeekGoals(std::string_view token);                                               // GetMetaSemanaLoja
std::string GetMonthAbsences(std::string_view token);                                           // GetFaltaColaboradorMesEmpresas
std::string GetRegisterOpeningStatus(std::string_view token);                                   // GetStatusAberturaEmpresas
std::string GetDayCashStatus(std::string_view token);                                           // GetStatusCaixaDia
std::string GetTopFiveAbsences(std::string_view token);                                         // GetFaltaTopFiveColaboradores

}  // namespace zelto::jobs
