// The statements of the sales dashboard. Dates enter them as 'yyyy-mm-dd'
// literals and the company as a quoted literal; an empty company reads every
// company. Deleted documents (flagexcluido) count in no figure.
#pragma once

#include <string>
#include <string_view>

#include "util/datetime.h"

namespace zelto::jobs {

// The company's name (nome) and tax id (cnpj).
std::string DashboardCompanySql(std::string_view empresa_id);

// One row over the period's sales documents (operation 1, read as 1 when
// null): vendabruta, quantidade, servicos, entregas and descontos of those
// not cancelled, cancelamentos of the cancelled ones.
std::string DashboardPeriodSalesSql(DateTime start, DateTime end, std::string_view empresa_id);

// One row per calendar month, from the month of `first` on with no upper
// bound, of the sales that are not cancelled: ano, mes and valor (the exact
// sum), newest first; a month without sales has no row. The month, previous
// month and year totals and the history are all read from these rows, so the
// sales are read in one pass over them instead of two.
std::string DashboardMonthlySalesSql(DateTime first, std::string_view empresa_id);

// caixaaberto: the register openings of the period (by the day of their time)
// that have no closing.
std::string DashboardOpenRegistersSql(DateTime start, DateTime end, std::string_view empresa_id);

// devolucoes: the incoming documents of return operations (flagtipooperacao 3
// of their operation) of the period that are not cancelled.
std::string DashboardReturnsSql(DateTime start, DateTime end, std::string_view empresa_id);

}  // namespace zelto::jobs
