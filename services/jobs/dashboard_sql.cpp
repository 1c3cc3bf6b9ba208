#include "services/jobs/dashboard_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/jobs/dashboard_dates.h"

namespace zelto::jobs {

namespace {

// Flags are char columns read as numbers, as the ERP's own programs read
// them: a null operation is a sale, a null cancelled or deleted flag is not set.
constexpr std::string_view kSaleOperation = "coalesce(m.flagtipooperacao,1) = 1";
constexpr std::string_view kNotCancelled = "coalesce(m.flagcancelado,0) = 0";
constexpr std::string_view kCancelled = "coalesce(m.flagcancelado,0) = 1";
constexpr std::string_view kNotDeleted = "coalesce(m.flagexcluido,0) = 0";

std::string CompanyClause(std::string_view alias, std::string_view empresa_id) {
    if (empresa_id.empty()) return "";
    return " and " + std::string(alias) + ".empresa_id = " + SqlQuoted(empresa_id);
}

// Money sums are cast to four places so they load as the exact fixed-point
// type (a bare sum of DECIMAL(15,4) is wider than it holds).
std::string MoneySum(std::string_view condition, std::string_view column, std::string_view name) {
    return "cast(coalesce(sum(case when " + std::string(condition) + " then m." + std::string(column) +
           " end),0) as decimal(18,4)) " + std::string(name);
}

std::string Between(DateTime start, DateTime end) {
    return "m.data >= " + SqlDate(start) + " and m.data <= " + SqlDate(end);
}

}  // namespace

std::string DashboardCompanySql(std::string_view empresa_id) {
    return "select p.nome, p.cnpj, e.empresa_id from empresa e"
           " inner join pessoa p on (p.pessoa_id = e.pessoa_id)"
           " where e.empresa_id = " + SqlQuoted(empresa_id);
}

std::string DashboardPeriodSalesSql(DateTime start, DateTime end, std::string_view empresa_id) {
    const std::string live = std::string(kNotCancelled);
    return "select " + MoneySum(live, "valortotal", "vendabruta") + ", count(case when " + live +
           " then 1 end) quantidade, " + MoneySum(live + " and m.flagservico = 1", "valortotal", "servicos") + ", " +
           MoneySum(live + " and m.flagentrega = 1", "valortotal", "entregas") + ", " +
           MoneySum(live, "valordesconto", "descontos") + ", " +
           MoneySum(kCancelled, "valortotal", "cancelamentos") +
           " from movimentosaida m"
           " where " + std::string(kSaleOperation) + " and " + std::string(kNotDeleted) + " and " +
           Between(start, end) + CompanyClause("m", empresa_id);
}

std::string DashboardMonthlySalesSql(DateTime first, std::string_view empresa_id) {
    return "select year(m.data) ano, month(m.data) mes, cast(sum(m.valortotal) as decimal(18,4)) valor"
           " from movimentosaida m"
           " where m.data >= " + SqlDate(FirstDayOfMonth(first)) + " and " + std::string(kNotCancelled) + " and " +
           std::string(kNotDeleted) + " and " + std::string(kSaleOperation) + CompanyClause("m", empresa_id) +
           " group by 1, 2 order by 1 desc, 2 desc";
}

std::string DashboardOpenRegistersSql(DateTime start, DateTime end, std::string_view empresa_id) {
    // The day after the end as an exclusive bound reads the same openings as
    // date(datahora) <= end, and lets the company and time index serve it.
    return "select count(*) caixaaberto from aberturacaixa a"
           " where not exists (select 1 from fechamentocaixa f where f.aberturacaixa_id = a.aberturacaixa_id)"
           " and coalesce(a.flagexcluido,0) = 0"
           " and a.datahora >= " + SqlDate(start) + " and a.datahora < " + SqlDate(AddDays(end, 1)) +
           CompanyClause("a", empresa_id);
}

std::string DashboardReturnsSql(DateTime start, DateTime end, std::string_view empresa_id) {
    return "select cast(coalesce(sum(m.valortotal),0) as decimal(18,4)) devolucoes from movimentoentrada m"
           " inner join naturezaoperacao n on (n.naturezaoperacao_id = m.naturezaoperacao_id)"
           " where " + std::string(kNotCancelled) + " and " + std::string(kNotDeleted) +
           " and n.flagtipooperacao = 3 and " + Between(start, end) + CompanyClause("m", empresa_id);
}

}  // namespace zelto::jobs
