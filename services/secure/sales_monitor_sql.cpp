/*
 * Holds the sales monitor's fixed periods and builds its two per-company queries.
 * SalesMonitorPeriodFor maps a kind to a title and two where clauses. The caller runs
 * SalesSummarySql with the summary clause over movimentosaida_resumo_dia and SalesLiveSql with the
 * live clause over movimentosaida. Both queries yield the same column names, so a live row's
 * figures can be added into the summary row of the same company, and the ratio columns can be
 * filled in on either.
 */
#include "services/secure/sales_monitor_sql.h"

#include <array>
#include <utility>

namespace zelto::secure {

namespace {

// Used by HOJE and as the live part of SEMANA and MES. The leading space is needed because the
// clause is appended straight after the join's closing parenthesis.
constexpr std::string_view kToday = " where m.data = CURDATE()";

// Kinds in capitals, each with its title and where clauses. The week starts
// on Sunday.
constexpr std::array<std::pair<std::string_view, SalesMonitorPeriod>, 5> kPeriods{{
    {"HOJE", {"Vendas do Dia", "", kToday}},
    {"ONTEM", {"Vendas de Ontem", "", " where  m.data = ADDDATE(CURDATE(),INTERVAL -1 day) "}},
    {"SEMANA",
     {"Vendas da Semana",
      " where m.data >= ADDDATE(CURDATE(),INTERVAL "
      "(DAYOFWEEK(CURDATE())-1)*(-1) day)",
      kToday}},
    {"MES",
     {"Vendas do Mês",
      " where m.data >= ADDDATE(CURDATE(),INTERVAL "
      "(DAYOFMONTH(CURDATE())-1)*(-1) day)",
      kToday}},
    {"MESANT",
     {"Vendas do Mês Anterior",
      " where m.data between DATE_FORMAT(ADDDATE(CURDATE(),INTERVAL -1 "
      "MONTH),'%Y-%m-01')"
      " and LAST_DAY(ADDDATE(CURDATE(),INTERVAL -1 MONTH))",
      ""}},
}};

}  // namespace

// HOJE and ONTEM have no summary clause, so only the live query runs for them. MESANT has no live
// clause and covers the first day of the previous month through its LAST_DAY.
const SalesMonitorPeriod& SalesMonitorPeriodFor(std::string_view kind) {
    // Exact, case-sensitive match over the five entries, which is why the caller upper-cases the
    // kind first.
    for (const auto& [name, period] : kPeriods)
        if (name == kind) return period;
    // An unknown or empty kind falls back to the first entry, HOJE. The reference points into the
    // static table, so it stays valid for the whole program.
    return kPeriods[0].second;
}

std::string SalesSummarySql(std::string_view where) {
    // ticket_medio and margem start as zero decimal(15,4) columns that the caller overwrites.
    // GROUP BY 1,2 groups by the code and name positions.
    return "select e.empresa_codigo, e.empresa_nome, sum(valortotal) valortotal,"
           " sum(valortotal_canceladas) valorcancelamentos, "
           "sum(quantidadevendas) ticket,"
           " sum(quantidadevendas_canceladas) cancelamentos, sum(valortotalcmv) "
           "valortotalcmv,"
           " cast(0000.0000 as decimal(15,4)) ticket_medio, cast(0000.0000 as "
           "decimal(15,4)) margem,"
           " sum(meta) meta"
           " from movimentosaida_resumo_dia m inner join empresa e on "
           "(e.empresa_id = m.empresa_id)" +
           std::string(where) + " GROUP BY 1,2";
}

// The clause must begin with " where", because " and m.flagtipooperacao='1'" is appended after it.
// count(case ... then 1 end) has no else, so non-matching rows give null and are not counted.
std::string SalesLiveSql(std::string_view where) {
    // The goal is the sum of the day's goal rows: a company may hold more
    // than one for a day, and one row gives the same figure.
    return "select e.empresa_codigo, e.empresa_nome,"
           " sum(case when coalesce(m.flagcancelado,0)=0 then m.valortotal else "
           "0 end) valortotal,"
           " sum(case when coalesce(m.flagcancelado,0)=1 then m.valortotal else "
           "0 end) valorcancelamentos,"
           " count(case when coalesce(m.flagcancelado,0)=0 then 1 end) ticket,"
           " count(case when coalesce(m.flagcancelado,0)=1 then 1 end) "
           "cancelamentos,"
           " sum(case when coalesce(m.flagcancelado,0)=0 then m.valortotalcmv "
           "else 0 end) valortotalcmv,"
           " cast(0000.0000 as decimal(15,4)) ticket_medio, cast(0000.0000 as "
           "decimal(15,4)) margem,"
           " (select sum(mv.valor) from metavenda mv where mv.data=m.data and "
           "mv.empresa_id=m.empresa_id) meta"
           " from movimentosaida m inner join empresa e on (e.empresa_id = "
           "m.empresa_id)" +
           std::string(where) +
           " and m.flagtipooperacao='1' group by e.empresa_codigo, "
           "e.empresa_nome";
}

}  // namespace zelto::secure
