/*
 * Builds the two absence statements from the shared terms of results_terms_sql.h. Both take their
 * filter from AbsenceOfMonth, so the per-company counts and the ranking count the same
 * occurrences.
 */
#include "services/jobs/results_absences_sql.h"

#include "services/jobs/results_terms_sql.h"

namespace zelto::jobs {

namespace {

// An absence (purpose 8) of this month that was not deleted.
std::string AbsenceOfMonth() {
    // This condition is spliced into both statements with the alias o, so each caller must name
    // its ocorrenciacolaborador table o.
    return "o.flagfinalidade = 8 and " + InAbsenceMonth("o.dataeventoinicio") + " and " +
           FlagUnset("o.flagexcluido");
}

}  // namespace

std::string MonthAbsencesSql() {
    // The inner select counts absences per live company that has staff. The outer query keeps
    // companies with more than zero absences, most first, with ties ordered by company code.
    return "select t.*, case when t.faltas <= 0 then 'blue' else 'red' end color"
           " from (select pe.codigo, pe.nome empresa,"
           " (select COUNT(*) from ocorrenciacolaborador o where " + AbsenceOfMonth() +
           " and o.empresa_id = e.empresa_id) faltas"
           " from empresa e left join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " where " + FlagUnset("e.flagexcluido") + " and " + FlagUnset("pe.flagexcluido") +
           " and EXISTS(select 1 from pessoa pc where pc.colaboradorempresa_id = e.empresa_id)) t"
           " where t.faltas >0 order by t.faltas desc, t.codigo";
}

std::string TopAbsencesSql() {
    // One row per person, at most ten, with ties ordered by company name. The left joins keep
    // occurrences whose person or company is missing, giving them null names.
    return "select COUNT(*) qtd, p.apelido nome_colaborador, pe.nome nome_empresa, pe.nomecontato nome_responsavel,"
           " coalesce(p.imagem_id, 'semimagem') imagem_id"
           " from ocorrenciacolaborador o"
           " left join pessoa p on (p.pessoa_id = o.pessoa_id)"
           " left join empresa e on (e.empresa_id = o.empresa_id)"
           " left join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " where " + AbsenceOfMonth() + " GROUP BY o.pessoa_id ORDER BY qtd DESC, nome_empresa limit 10";
}

}  // namespace zelto::jobs
