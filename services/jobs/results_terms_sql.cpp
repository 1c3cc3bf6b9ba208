/*
 * Builds, as plain SQL text, the fragments the results queries share: month windows on the
 * database server's clock, flag and sale tests, the goal-company test, the company filter, the
 * month-end projection, month names and the sums of returned-goods payments. Each function returns
 * a condition or expression that callers concatenate into their queries. CompanyFilter is the only
 * one that takes a request value, and it passes that value through SqlQuoted. ReturnsSum and
 * ReturnsByCompany share one body from ReturnsSource, so both count the same payments.
 */
#include "services/jobs/results_terms_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::jobs {

namespace {

std::string Text(std::string_view a) { return std::string(a); }

// From the first day of the month `months_back` - 1 months before the
// current one to the current month's last day. The column is compared as it
// is (never through DATE()), so the range reads its index.
std::string MonthsWindow(std::string_view x, int months_back) {
    const std::string value = Text(x);
    // LAST_DAY of the date `months_back` months ago, plus one day, is the first day of the month
    // `months_back` - 1 before the current one. With 6, that is the start of the month five before
    // the current one.
    return value + " >= ADDDATE(LAST_DAY(SUBDATE(CURRENT_DATE(), INTERVAL " + std::to_string(months_back) +
           " MONTH)),1) and " + value + " <= LAST_DAY(CURRENT_DATE())";
}

}  // namespace

// With 1, the last day of the previous month plus one day is the current month's first day.
std::string InCurrentMonth(std::string_view x) { return MonthsWindow(x, 1); }

std::string InSixMonths(std::string_view x) { return MonthsWindow(x, 6); }

std::string InPreviousMonth(std::string_view x) {
    // The lower bound is the last day two months back plus one day, which is the previous month's
    // first day. The upper bound is that month's last day.
    return Text(x) + " >= ADDDATE(LAST_DAY(SUBDATE(CURRENT_DATE(), INTERVAL 2 MONTH)),1) and " + Text(x) +
           " <= LAST_DAY(SUBDATE(CURRENT_DATE(), INTERVAL 1 MONTH))";
}

std::string InAbsenceMonth(std::string_view x) {
    // Subtracting the day of the month minus one from now() lands on the first day of the month,
    // and date() drops its time.
    return Text(x) + " >= date(DATE_SUB(now(), INTERVAL DAYOFMONTH(now())-1 DAY)) and " + Text(x) +
           " <= (last_day(now()))";
}

// Null and '0' pass. Any other value, '1' included, fails.
std::string FlagUnset(std::string_view column) { return "coalesce(" + Text(column) + ", '0') = '0'"; }

std::string ValidSale(std::string_view alias, std::string_view nature) {
    const std::string a(alias);
    // The nature's flag gets no coalesce, so a nature with a null flag does not count as a sale.
    return FlagUnset(a + ".flagcancelado") + " and " + FlagUnset(a + ".flagexcluido") + " and " + Text(nature) +
           ".flagtipooperacao = '1'";
}

std::string IsGoalCompany(std::string_view empresa_column) {
    return "EXISTS(select 1 from metavenda mt where mt.empresa_id = " + Text(empresa_column) + ")";
}

std::string CompanyFilter(std::string_view column, std::string_view empresa_id) {
    // The clause starts with " and", so it must follow an existing condition.
    if (empresa_id.empty()) return "";
    return " and " + Text(column) + " = " + SqlQuoted(empresa_id);
}

std::string MonthEndProjection(std::string_view value) {
    // Example: 300 on day 10 of a 30-day month gives 300 / 10 * 30 = 900.
    return "((" + Text(value) + ") / DAYOFMONTH(now())) * day(last_day(now()))";
}

std::string PortugueseMonthName(std::string_view month_name) {
    // The CASE has no ELSE, so any other input gives NULL.
    return "CASE " + Text(month_name) +
           " WHEN 'January' THEN 'Janeiro' WHEN 'February' THEN 'Fevereiro' WHEN 'March' THEN 'Março'"
           " WHEN 'April' THEN 'Abril' WHEN 'May' THEN 'Maio' WHEN 'June' THEN 'Junho'"
           " WHEN 'July' THEN 'Julho' WHEN 'August' THEN 'Agosto' WHEN 'September' THEN 'Setembro'"
           " WHEN 'October' THEN 'Outubro' WHEN 'November' THEN 'Novembro' WHEN 'December' THEN 'Dezembro'"
           " END";
}

namespace {

std::string ReturnsSource(std::string_view window) {
    return " from movimentosaidapagamento mp"
           " left join movimentosaida ms on (ms.movimentosaida_id = mp.movimentosaida_id)"
           " where mp.nomecondicaopagamento = 'TROCA' and " +
           FlagUnset("ms.flagcancelado") + " and " + FlagUnset("ms.flagexcluido") + " and " + Text(window);
}

}  // namespace

std::string ReturnsSum(std::string_view window, std::string_view extra) {
    // `extra` is pasted after the window, so it must start with " and" or be empty.
    return "select sum(mp.valor)" + ReturnsSource(window) + Text(extra);
}

std::string ReturnsByCompany(std::string_view window) {
    return "select ms.empresa_id, sum(mp.valor) valortroca" + ReturnsSource(window) + " GROUP BY ms.empresa_id";
}

}  // namespace zelto::jobs
