// The goal screens' SQL: the champion of the previous month, this month's
// performance, the six-month history, every company's goal and the weeks.
#include "data/sql_literals.h"
#include "services/jobs/results_sql.h"
#include "services/jobs/results_terms_sql.h"

namespace zelto::jobs::results {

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
    const std::string sales =
        "select sum(ms.valortotal) from movimentosaida ms"
        " inner join naturezaoperacao n on (n.naturezaoperacao_id = ms.naturezaoperacao_id)"
        " where " + InSixMonths("ms.data") + " and MONTHNAME(ms.data) = MONTHNAME(m.data) and " +
        FlagUnset("ms.flagcancelado") + " and " + FlagUnset("ms.flagexcluido") + " and n.flagtipooperacao = 1" +
        CompanyFilter("ms.empresa_id", empresa_id);
    // Returns here are payments of the returned-goods kind (6) of sales of
    // companies that had a goal within the six months.
    const std::string returns =
        "select sum(mp.valor) from movimentosaidapagamento mp"
        " left join movimentosaida s on (s.movimentosaida_id = mp.movimentosaida_id)"
        " inner join naturezaoperacao nop on (nop.naturezaoperacao_id = s.naturezaoperacao_id)"
        " where mp.tipopagamento = 6 and nop.flagtipooperacao = 1 and " + InSixMonths("s.data") +
        " and MONTHNAME(s.data) = MONTHNAME(m.data) and " + FlagUnset("s.flagcancelado") + " and " +
        FlagUnset("s.flagexcluido") + CompanyFilter("s.empresa_id", empresa_id) +
        " and EXISTS(select 1 from metavenda mt where mt.empresa_id = s.empresa_id and " + InSixMonths("mt.data") +
        ")";
    // Six consecutive months have six different names, so the name keys the
    // month; the first goal day orders them (a derived table keeps no order).
    return "select t.mes, " + MoneyFor(privileged, "(t.valor_venda - t.valortroca)", "0.0000", "venda_liquida") +
           ", " + MoneyFor(privileged, "t.valor_meta", "0.0000", "valor_meta") + ", " +
           MoneyFor(privileged, "t.valor_venda", "0.0000", "valor_venda") + ", " +
           MoneyFor(privileged, "t.valortroca", "0.0000", "valortroca") +
           ", CAST((((t.valor_venda-t.valortroca)/t.valor_meta)* 100) as decimal(15,0)) part, " +
           PortugueseMonthName("t.mes") + " meses"
           " from (select MONTHNAME(m.data) mes, min(m.data) primeiro_dia, sum(m.valor) valor_meta,"
           " (" + sales + ") valor_venda, coalesce((" + returns + "), 0.0000) valortroca" + kCompanyOfGoal +
           " where " + InSixMonths("m.data") + CompanyFilter("m.empresa_id", empresa_id) +
           " GROUP BY MONTHNAME(m.data)) t order by t.primeiro_dia";
}

std::string StoreGoalsSql(bool privileged) {
    const std::string net = "(t.valorvenda - t.valortroca)";
    const std::string ahead = MonthEndProjection(net) + " > t.valormeta";
    const std::string sales =
        "select CAST(sum(s.valortotal) As Decimal(15,2)) from movimentosaida s"
        " inner join naturezaoperacao n on (n.naturezaoperacao_id = s.naturezaoperacao_id)"
        " where s.empresa_id = m.empresa_id and coalesce(s.flagcancelado, '0')= '0' and " +
        FlagUnset("s.flagexcluido") + " and n.flagtipooperacao = '1' and " + InCurrentMonth("s.data");
    return "select t.*, CAST(((" + net + " /t.valormeta)*100) AS DECIMAL(15,1)) Atingido,"
           " CAST(" + MonthEndProjection("(" + net + "/t.valormeta)*100") + " AS DECIMAL(15,1)) ProjecaoPercentual, " +
           MoneyFor(privileged, "CAST(" + MonthEndProjection(net) + " AS DECIMAL(15,0))", "0.000", "ProjecaoValor") +
           ", case when " + ahead + " then 'success' else 'danger' end badge,"
           " case when " + ahead + " then 'green' else 'blue' end color"
           " from (select pe.codigo, pe.nome, CAST(sum(m.valor) as Decimal(15,2)) valormeta,"
           " (" + sales + ") valorvenda,"
           " coalesce((" + ReturnsSum(InCurrentMonth("ms.data"), " and ms.empresa_id = m.empresa_id"
                                                                  " GROUP BY ms.empresa_id, mp.nomecondicaopagamento") +
           "), 0.0000) valortroca" + kCompanyOfGoal + " where " + InCurrentMonth("m.data") +
           " GROUP BY m.empresa_id) t order by t.codigo";
}

std::string WeekGoalsSql(std::string_view empresa_id) {
    const std::string sales =
        "select sum(m.valortotal) from movimentosaida m"
        " inner join naturezaoperacao n on (n.naturezaoperacao_id = m.naturezaoperacao_id)"
        " where " + ValidSale("m", "n") + CompanyFilter("m.empresa_id", empresa_id) + " and " +
        InCurrentMonthAsIs("m.data") + " and WEEK(m.data) = WEEK(mt.data)";
    // Within one month the week numbers rise with the days, so the week
    // orders the rows as the goal dates do.
    return "select 1 sequencia, s.semana, s.venda_total, s.valor_meta,"
           " cast((s.venda_total/s.valor_meta)*100 as decimal(15,0)) part"
           " from (select sum(mt.valor) valor_meta, WEEK(mt.data) semana, mt.empresa_id, (" + sales + ") venda_total"
           " from metavenda mt where (1=1)" + CompanyFilter("mt.empresa_id", empresa_id) +
           " and date(mt.data) >= ADDDATE(LAST_DAY(SUBDATE(CURDATE(), INTERVAL 1 MONTH)), 1)"
           " and date(mt.data) <= LAST_DAY(CURDATE())"
           " GROUP BY WEEK(mt.data)) s order by s.semana";
}

}  // namespace zelto::jobs::results
