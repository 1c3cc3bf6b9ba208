// The goal screens' SQL: the champion of the previous month, this month's
// performance, the six-month history, every company's goal and the weeks.
#include "services/jobs/results_goals_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/jobs/results_terms_sql.h"

namespace zelto::jobs {

namespace {

const std::string kCompanyOfGoal =
    " from metavenda m"
    " left join empresa e on (e.empresa_id = m.empresa_id)"
    " left join pessoa pe on (pe.pessoa_id = e.pessoa_id)";

// A money figure that only a privileged user sees; the others get `zero`,
// the column kept so the app's screen has its member.
std::string MoneyFor(bool privileged, const std::string& value, std::string_view zero, std::string_view name) {
    return (privileged ? value : std::string(zero)) + " " + std::string(name);
}

// The sum of this month's valid sales of companies with a goal, `s` being
// the document, further restricted by `extra`.
std::string MonthSalesSum(const std::string& extra) {
    return "select sum(s.valortotal) from movimentosaida s"
           " inner join naturezaoperacao n on (n.naturezaoperacao_id = s.naturezaoperacao_id)"
           " where " + ValidSale("s", "n") + " and " + InCurrentMonth("s.data") + " and " +
           IsGoalCompany("s.empresa_id") + extra;
}

}  // namespace

std::string GoalChampionSql() {
    return "select CAST((((sum(m.valor_realizado) - sum(m.valor_realizado_troca))/ sum(m.valor))-1)*100"
           " as Decimal(15,2)) crescimento,"
           " pe.nome nome_empresa, pe.codigo cofigo_empresa, pe.nomecontato nome_gerente, m.empresa_id,"
           " coalesce(pe.imagem_id, 'semimagem') imagem_id, " +
           PortugueseMonthName("MONTHNAME(m.data)") + " nome_mes" + kCompanyOfGoal + " where " +
           InPreviousMonth("m.data") + " GROUP BY m.empresa_id order by 1 desc limit 1";
}

std::string CompanyStaffSql(std::string_view empresa_id) {
    return "select p.nome, coalesce(p.imagem_id, 'semimagem') imagem_id from pessoa p"
           " where p.colaboradorempresa_id = " + SqlQuoted(empresa_id) + " and " + FlagUnset("p.flagexcluido") +
           " and " + FlagUnset("p.flagdemissao") + " order by p.nome";
}

std::string StoreGoalPerformanceSql(std::string_view empresa_id, bool privileged) {
    const std::string net = "(t.valorvenda - t.valortroca)";
    const std::string share = "((" + net + " / t.valormeta) * 100)";
    const std::string ahead = MonthEndProjection(net) + " > t.valormeta";
    return "select CAST(" + share + " AS DECIMAL(15,1)) percentural_indicador,"
           " cast((t.valortroca / t.valorvenda) * 100 as decimal(15,1)) percentural_devolucao,"
           " cast(" + share + " as decimal(15,2)) percentural_liq,"
           " CAST(" + MonthEndProjection(share) + " AS DECIMAL(15,1)) percentual_projecao,"
           " case when " + ahead + " then 'success' else 'danger' end badge,"
           " case when " + ahead + " then 'c-green' else 'c-red' end color,"
           " case when " + ahead + " then '' else '-down' end updown, " +
           MoneyFor(privileged, "CAST(" + MonthEndProjection(net) + " AS DECIMAL(15,0))", "0.000", "projecaovalor") +
           ", " + MoneyFor(privileged, "t.valorvenda", "0.0000", "valorvenda") + ", " +
           MoneyFor(privileged, "t.valortroca", "0.0000", "valortroca") + ", " +
           MoneyFor(privileged, "t.valormeta", "0.0000", "valormeta") +
           " from (select CAST(sum(m.valor) as Decimal(15,2)) valormeta,"
           " (" + MonthSalesSum(CompanyFilter("s.empresa_id", empresa_id)) + ") valorvenda,"
           " coalesce((" + ReturnsSum(InCurrentMonth("ms.data"), " and " + IsGoalCompany("ms.empresa_id") +
                                          CompanyFilter("ms.empresa_id", empresa_id)) +
           "), 0.0000) valortroca,"
           " pe.codigo, pe.nome" + kCompanyOfGoal + " where " + InCurrentMonth("m.data") +
           CompanyFilter("m.empresa_id", empresa_id) + ") t";
}

std::string SixMonthSalesSql(std::string_view empresa_id, bool privileged) {
    // Each of the two sums is one grouped pass over the six months, by month
    // name, joined to the goal month of that name: a month's sales are read
    // once per call, not once per goal month.
    const std::string sales =
        "select MONTHNAME(ms.data) mes, sum(ms.valortotal) valor_venda from movimentosaida ms"
        " inner join naturezaoperacao n on (n.naturezaoperacao_id = ms.naturezaoperacao_id)"
        " where " + InSixMonths("ms.data") + " and " + FlagUnset("ms.flagcancelado") + " and " +
        FlagUnset("ms.flagexcluido") + " and n.flagtipooperacao = 1" + CompanyFilter("ms.empresa_id", empresa_id) +
        " GROUP BY MONTHNAME(ms.data)";
    // Returns here are payments of the returned-goods kind (6) of sales of
    // companies that had a goal within the six months. That test is a scalar
    // subquery, answered once per company from the subquery cache: as EXISTS
    // it would become a join that reads each company's whole history.
    const std::string returns =
        "select MONTHNAME(s.data) mes, sum(mp.valor) valortroca from movimentosaidapagamento mp"
        " left join movimentosaida s on (s.movimentosaida_id = mp.movimentosaida_id)"
        " inner join naturezaoperacao nop on (nop.naturezaoperacao_id = s.naturezaoperacao_id)"
        " where mp.tipopagamento = 6 and nop.flagtipooperacao = 1 and " + InSixMonths("s.data") + " and " +
        FlagUnset("s.flagcancelado") + " and " + FlagUnset("s.flagexcluido") +
        CompanyFilter("s.empresa_id", empresa_id) +
        " and (select 1 from metavenda mt where mt.empresa_id = s.empresa_id and " + InSixMonths("mt.data") +
        " limit 1) is not null GROUP BY MONTHNAME(s.data)";
    // Six consecutive months have six different names, so the name keys the
    // month; the first goal day orders them (a derived table keeps no order).
    // A month's sums are one row each, so grouping by them too keeps their
    // own types in the answer.
    return "select t.mes, " + MoneyFor(privileged, "(t.valor_venda - t.valortroca)", "0.0000", "venda_liquida") +
           ", " + MoneyFor(privileged, "t.valor_meta", "0.0000", "valor_meta") + ", " +
           MoneyFor(privileged, "t.valor_venda", "0.0000", "valor_venda") + ", " +
           MoneyFor(privileged, "t.valortroca", "0.0000", "valortroca") +
           ", CAST((((t.valor_venda-t.valortroca)/t.valor_meta)* 100) as decimal(15,0)) part, " +
           PortugueseMonthName("t.mes") + " meses"
           " from (select MONTHNAME(m.data) mes, min(m.data) primeiro_dia, sum(m.valor) valor_meta,"
           " v.valor_venda, coalesce(r.valortroca, 0.0000) valortroca" + kCompanyOfGoal +
           " left join (" + sales + ") v on (v.mes = MONTHNAME(m.data))"
           " left join (" + returns + ") r on (r.mes = MONTHNAME(m.data))"
           " where " + InSixMonths("m.data") + CompanyFilter("m.empresa_id", empresa_id) +
           " GROUP BY MONTHNAME(m.data), v.valor_venda, r.valortroca) t order by t.primeiro_dia";
}

std::string StoreGoalsSql(bool privileged) {
    const std::string net = "(t.valorvenda - t.valortroca)";
    const std::string ahead = MonthEndProjection(net) + " > t.valormeta";
    // The month's sales and returns are each summed per company in one pass
    // over the month, then joined to the company's goal row.
    const std::string sales =
        "select s.empresa_id, CAST(sum(s.valortotal) As Decimal(15,2)) valorvenda from movimentosaida s"
        " inner join naturezaoperacao n on (n.naturezaoperacao_id = s.naturezaoperacao_id)"
        " where coalesce(s.flagcancelado, '0')= '0' and " + FlagUnset("s.flagexcluido") +
        " and n.flagtipooperacao = '1' and " + InCurrentMonth("s.data") + " GROUP BY s.empresa_id";
    return "select t.*, CAST(((" + net + " /t.valormeta)*100) AS DECIMAL(15,1)) Atingido,"
           " CAST(" + MonthEndProjection("(" + net + "/t.valormeta)*100") + " AS DECIMAL(15,1)) ProjecaoPercentual, " +
           MoneyFor(privileged, "CAST(" + MonthEndProjection(net) + " AS DECIMAL(15,0))", "0.000", "ProjecaoValor") +
           ", case when " + ahead + " then 'success' else 'danger' end badge,"
           " case when " + ahead + " then 'green' else 'blue' end color"
           " from (select pe.codigo, pe.nome, CAST(sum(m.valor) as Decimal(15,2)) valormeta,"
           " v.valorvenda, coalesce(r.valortroca, 0.0000) valortroca" + kCompanyOfGoal +
           " left join (" + sales + ") v on (v.empresa_id = m.empresa_id)"
           " left join (" + ReturnsByCompany(InCurrentMonth("ms.data")) + ") r on (r.empresa_id = m.empresa_id)"
           " where " + InCurrentMonth("m.data") + " GROUP BY m.empresa_id, v.valorvenda, r.valortroca) t"
           " order by t.codigo";
}

std::string WeekGoalsSql(std::string_view empresa_id) {
    // The month's sales in one grouped pass by week, joined to the goal week.
    const std::string sales =
        "select WEEK(m.data) semana, sum(m.valortotal) venda_total from movimentosaida m"
        " inner join naturezaoperacao n on (n.naturezaoperacao_id = m.naturezaoperacao_id)"
        " where " + ValidSale("m", "n") + CompanyFilter("m.empresa_id", empresa_id) + " and " +
        InCurrentMonth("m.data") + " GROUP BY WEEK(m.data)";
    // Within one month the week numbers rise with the days, so the week
    // orders the rows as the goal dates do.
    return "select 1 sequencia, s.semana, s.venda_total, s.valor_meta,"
           " cast((s.venda_total/s.valor_meta)*100 as decimal(15,0)) part"
           " from (select sum(mt.valor) valor_meta, WEEK(mt.data) semana, v.venda_total"
           " from metavenda mt left join (" + sales + ") v on (v.semana = WEEK(mt.data))"
           " where (1=1)" + CompanyFilter("mt.empresa_id", empresa_id) + " and " + InCurrentMonth("mt.data") +
           " GROUP BY WEEK(mt.data), v.venda_total) s order by s.semana";
}

}  // namespace zelto::jobs
