// The shift calendar's query: one event (id, title, start, className) per
// employee and working day of a week's plan, per day off, and per Sunday of
// the plan. The app's calendar colours events by their class name.
#include <string>

#include "data/dataset/sql_any_mode.h"
#include "data/dataset/sql_literals.h"
#include "services/jobs/shift_calendar_sql.h"

namespace zelto::jobs {

namespace {

// The plan, its employees, the plan's company and that company's person (whose
// code the app shows in each event's start), the employee's person, the
// employee's own shift and the shift the plan gives the employee. Deleted
// plans and people who are no company's collaborator are left out.
constexpr std::string_view kPlanRows =
    " from escalaservico e"
    " left join escalaservicopessoa ep on (ep.escalaservico_id = e.escalaservico_id)"
    " left join empresa em on (em.empresa_id = e.empresa_id)"
    " left join pessoa pe on (pe.pessoa_id = em.pessoa_id)"
    " left join pessoa p on (p.pessoa_id = ep.pessoa_id)"
    " left join turnocolaborador t on (t.turnocolaborador_id = p.turnocolaborador_id)"
    " left join turnocolaborador te on (te.turnocolaborador_id = ep.turnocolaborador_id)"
    " where ep.pessoa_id = p.pessoa_id and p.colaboradorempresa_id <> ''"
    " and coalesce(e.flagexcluido,'0') = '0'";

// A new id for an event. Written as text: MariaDB gives uuid() a type of its
// own, which would make the Sunday events' plan-row ids null (or rewrite them
// in lower case) in the union.
constexpr std::string_view kNewId = "cast(uuid() as char(36))";

// The colour of a shift by its code; other codes get none.
std::string ShiftClass(std::string_view shift_code) {
    const std::string code(shift_code);
    return "case " + code +
           " when '1º' then 'bgm-blue' when '2º' then 'bgm-green' when '3º' then 'bgm-orange'"
           " when '4º' then 'bgm-purple' when '5º' then 'bgm-pink' end";
}

// An event's start: the day, then the code of the plan's company person.
std::string EventStart(std::string_view day) { return "concat(" + std::string(day) + ", ' ', pe.codigo, ':00')"; }

// Monday to Saturday of a plan that starts on a Sunday: `offset` days after
// it, for every employee who is not off on that day in that plan.
std::string WorkingDaySql(int offset, std::string_view filter) {
    const std::string day = "(e.data + interval " + SqlInteger(offset) + " day)";
    return "select " + std::string(kNewId) + " id, concat(t.codigo, '-', p.apelido) title, " +
           EventStart("date" + day) + " `start`, " + ShiftClass("t.codigo") + " className" +
           std::string(kPlanRows) + std::string(filter) +
           " and dayofweek(date(e.data)) = 1 and e.data <> '0000-00-00'"
           " and not exists (select 1 from escalaservicopessoa epf"
           " inner join escalaservico ef on (ef.escalaservico_id = epf.escalaservico_id)"
           " where epf.pessoa_id = ep.pessoa_id and epf.escalaservico_id = e.escalaservico_id"
           " and coalesce(ef.flagexcluido,'0') = '0'"
           " and ef.data + interval (epf.folga_dia - 1) day = " + day + ")";
}

// Each employee's day off (folga_dia counts from 1 = Sunday) in the week of
// the plan's date.
std::string DayOffSql(std::string_view filter) {
    return "select " + std::string(kNewId) + " id, concat(t.codigo, '-', p.apelido) title, " +
           EventStart("date(e.data) + interval (ep.folga_dia - dayofweek(e.data)) day") +
           " `start`, 'bgm-bluegray' className" + std::string(kPlanRows) + std::string(filter) +
           " and e.data <> '0000-00-00' and ep.folga_dia > 0";
}

// The plan's Sunday for the employees who work it, in the shift the plan
// gives them; an absence shows red. These events keep the plan row's id, so
// the app can point at the row.
std::string SundaySql(std::string_view filter) {
    return "select ep.escalaservicopessoa_id id, concat(te.codigo, '-', p.apelido) title, " + EventStart("e.data") +
           " `start`, case when ep.flagfalta = '1' then 'bgm-red' else " + ShiftClass("te.codigo") +
           " end className" + std::string(kPlanRows) + std::string(filter) +
           " and dayofweek(e.data) = 1 and ep.folga_dia <> 1";
}

}  // namespace

std::string ShiftCalendarSql(std::string_view empresa_id) {
    // The statement is kept in a file for support to run again by hand, in a
    // client that may not run the service's SQL mode: the company (from the
    // request or the user's row) is the one value written into it, in a form
    // every mode reads alike; the rest is this file's own text, without
    // backslashes.
    const std::string filter =
        empresa_id.empty() ? std::string() : " and e.empresa_id = " + SqlQuotedForAnyMode(empresa_id);
    std::string sql = " SELECT T.* FROM (";
    for (int offset = 1; offset <= 6; ++offset) sql += WorkingDaySql(offset, filter) + " UNION ALL ";
    sql += DayOffSql(filter) + " UNION ALL " + SundaySql(filter);
    // One order for the whole answer, so the same plans always answer alike.
    sql += " ) T ORDER BY T.`start`, T.title, T.className";
    return sql;
}

}  // namespace zelto::jobs
