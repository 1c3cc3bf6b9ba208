// The employee app's reads that go through the indexes (the newest device
// positions, the goal screens' month and week sums, today's registers, the
// price list, the exact code lookup) each answer the rows of a plain query of
// the same meaning written here, on the demo store with rows added for what
// decides them: two reports at one instant, reports without a date, an IMEI,
// a registered device or with an IMEI in another case, a device whose IMEI
// changed; sales on the first and last day of a month and just outside,
// cancelled, deleted and of another operation; returns of a company without
// goals; openings at midnight and a second before; prices tied on their date,
// without a date, deleted or without a price; a supplier's products sold in
// and out of the last month, on cancelled lines and documents, under two
// codes, deleted and tied on their quantity; this month's goods of a service,
// deleted, without a product row, on a cancelled line, sold twice.
#include "services/jobs/catalogue_sql.h"
#include "services/jobs/results_goals_sql.h"
#include "services/jobs/results_registers_sql.h"
#include "services/jobs/results_sales_sql.h"
#include "services/jobs/staff_positions_sql.h"
#include "services/jobs/supplier_queries_sql.h"
#include "tests/db/demo_ids_support.h"
#include "tests/db/sql_session_support.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Rows added once to the suite's copy of the demo store, after WithDemoIds replaces names such as
// {E1}. Every added id starts with "JQ-", so the checks below can pick these rows out. Dates are
// relative to CURDATE(), so the month and day edges hold whatever day the test runs:
// ADDDATE(LAST_DAY(CURDATE() - INTERVAL 1 MONTH), 1) is the first day of this month and
// LAST_DAY(CURDATE()) its last. Some rows point at ids that no row added here holds (JQ-NENHUM,
// JQ-FORN, JQ-SEM-CADASTRO, JQ-IMG), which tests the joins against missing rows.
constexpr const char* kRows = R"SQL(
insert into pessoa (pessoa_id, codigo, nome, imagem_id) values
 ('JQ-P1', 'JQ1', 'JQ DONO DO COLETOR', 'JQ-IMG'), ('JQ-P3', 'JQ3', 'JQ LOJA SEM META', null);
insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome) values
 ('JQ-E3', 'JQ-P3', 'JQ3', 'JQ LOJA SEM META');
insert into aparelho (aparelho_id, imei, nome, pessoa_id) values
 ('JQ-AP1', 'JQ-IMEI-1', 'JQ CELULAR 1', '{P4}'), ('JQ-AP2', 'JQ-IMEI-2B', 'JQ CELULAR 2', null),
 ('JQ-AP3', 'jq-imei-3', 'JQ CELULAR 3', null), ('JQ-AP4', null, 'JQ SEM IMEI', null),
 ('JQ-AP5A', 'JQ-IMEI-5', 'JQ PRIMEIRO', 'JQ-P1'), ('JQ-AP5B', 'JQ-IMEI-5', 'JQ SEGUNDO', null);
insert into deviceextrainfo (deviceextrainfo_id, aparelho_id, imei, datacadastro, locationlatitude) values
 ('JQ-R1', 'JQ-AP1', 'JQ-IMEI-1', CURDATE() - INTERVAL 1 HOUR, '-1'),
 ('JQ-R2', 'JQ-AP1', 'JQ-IMEI-1', CURDATE() - INTERVAL 1 HOUR, '-2'),
 ('JQ-R3', 'JQ-NENHUM', 'JQ-IMEI-1', NOW(), '-3'),
 ('JQ-R4', null, 'JQ-IMEI-1', NOW(), '-4'),
 ('JQ-R12', 'JQ-AP1', 'JQ-IMEI-1', null, '-12'),
 ('JQ-R5', 'JQ-AP2', 'JQ-IMEI-2A', NOW() - INTERVAL 2 DAY, '-5'),
 ('JQ-R6', 'JQ-AP2', 'JQ-IMEI-2B', NOW() - INTERVAL 1 DAY, '-6'),
 ('JQ-R7', 'JQ-AP3', 'JQ-IMEI-3', NOW() - INTERVAL 3 HOUR, '-7'),
 ('JQ-R8', 'JQ-AP3', 'jq-imei-3', NOW() - INTERVAL 4 HOUR, '-8'),
 ('JQ-R9', 'JQ-AP4', null, NOW() - INTERVAL 5 DAY, '-9'),
 ('JQ-R10', 'JQ-AP4', null, null, '-10'),
 ('JQ-R11', 'JQ-AP5B', 'JQ-IMEI-5', NOW() - INTERVAL 6 HOUR, '-11');
insert into naturezaoperacao (naturezaoperacao_id, codigo, nome, flagtipooperacao) values
 ('JQ-NAT-V', 'JQ1', 'JQ VENDA', '1'), ('JQ-NAT-X', 'JQ2', 'JQ OUTRA', '2');
insert into movimentosaida (movimentosaida_id, empresa_id, naturezaoperacao_id, data, valortotal, flagcancelado,
  flagexcluido, flagtipooperacao) values
 ('JQ-S1', '{E1}', 'JQ-NAT-V', ADDDATE(LAST_DAY(CURDATE() - INTERVAL 1 MONTH), 1), 100.0001, '0', '0', '1'),
 ('JQ-S2', '{E1}', 'JQ-NAT-V', LAST_DAY(CURDATE()), 200, null, null, '1'),
 ('JQ-S3', '{E1}', 'JQ-NAT-V', LAST_DAY(CURDATE() - INTERVAL 1 MONTH), 300, '0', '0', '1'),
 ('JQ-S4', '{E1}', 'JQ-NAT-V', ADDDATE(LAST_DAY(CURDATE() - INTERVAL 6 MONTH), 1), 400, '0', '0', '1'),
 ('JQ-S5', '{E1}', 'JQ-NAT-V', LAST_DAY(CURDATE() - INTERVAL 6 MONTH), 500, '0', '0', '1'),
 ('JQ-S6', '{E1}', 'JQ-NAT-V', CURDATE(), 600, '1', '0', '1'),
 ('JQ-S7', '{E1}', 'JQ-NAT-V', CURDATE(), 700, '0', '1', '1'),
 ('JQ-S8', '{E1}', 'JQ-NAT-X', CURDATE(), 800, '0', '0', '1'),
 ('JQ-S9', 'JQ-E3', 'JQ-NAT-V', CURDATE(), 900, '0', '0', '1'),
 ('JQ-S10', '{E2}', 'JQ-NAT-V', ADDDATE(LAST_DAY(CURDATE() - INTERVAL 3 MONTH), 1), 1000, '0', '0', '1'),
 ('JQ-S11', '{E1}', 'JQ-NAT-V', ADDDATE(LAST_DAY(CURDATE()), 1), 1100, '0', '0', '1');
insert into movimentosaidapagamento (movimentosaidapagamento_id, movimentosaida_id, nomecondicaopagamento,
  tipopagamento, valor) values
 ('JQ-MP1', 'JQ-S1', 'TROCA', 6, 10), ('JQ-MP2', 'JQ-S3', 'troca', 6, 20), ('JQ-MP3', 'JQ-S9', 'TROCA', 6, 30),
 ('JQ-MP4', 'JQ-S6', 'TROCA', 6, 40), ('JQ-MP5', 'JQ-S4', 'DINHEIRO', 1, 50), ('JQ-MP6', 'JQ-S10', 'TROCA', 6, 60),
 ('JQ-MP7', 'JQ-S2', 'TROCA', 6, 70);
insert into metavenda (metavenda_id, empresa_id, data, valor) values
 ('JQ-M1', '{E1}', ADDDATE(LAST_DAY(CURDATE() - INTERVAL 6 MONTH), 1), 1000),
 ('JQ-M2', '{E1}', LAST_DAY(CURDATE() - INTERVAL 6 MONTH), 999),
 ('JQ-M3', '{E2}', ADDDATE(LAST_DAY(CURDATE() - INTERVAL 3 MONTH), 1), 500),
 ('JQ-M4', '{E1}', LAST_DAY(CURDATE()), 300);
insert into aberturacaixa (aberturacaixa_id, empresa_id, datahora) values
 ('JQ-A1', '{E2}', CURDATE()), ('JQ-A2', '{E2}', CURDATE() + INTERVAL 86399 SECOND),
 ('JQ-A3', '{E2}', CURDATE() - INTERVAL 1 SECOND), ('JQ-A4', '{E2}', CURDATE() + INTERVAL 1 DAY);
insert into fechamentocaixa (fechamentocaixa_id, aberturacaixa_id, empresa_id, datahora) values
 ('JQ-F1', 'JQ-A3', '{E2}', CURDATE() + INTERVAL 86399 SECOND), ('JQ-F2', 'JQ-A4', '{E2}', CURDATE() + INTERVAL 1 DAY);
insert into tabelapreco (tabelapreco_id, codigo, nome, flagexcluido) values ('JQ-T', 'JQ', 'JQ TABELA', null);
insert into produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal, datacadastro,
  dataalterado, flagexcluido) values
 ('JQ-PT1', '{PR1}', 'JQ-T', 1.1119, '2024-01-01', null, '0'),
 ('JQ-PT2', '{PR1}', 'JQ-T', 2.229, '2023-01-01', '2024-01-01', '0'),
 ('JQ-PT3', '{PR1}', 'JQ-T', 9, '2025-01-01', null, '1'),
 ('JQ-PT4', '{PR2}', 'JQ-T', null, '2025-01-01', null, null),
 ('JQ-PT5', '{PR2}', 'JQ-T', 5, '2024-01-01', null, '0'),
 ('JQ-PT6', '{PR3}', 'JQ-T', 7, null, null, '1'),
 ('JQ-PT7', '{PR4}', 'JQ-T', 3.5, null, null, '0'),
 ('JQ-PT8', '{PR4}', 'JQ-T', 4.5, '2020-01-01', null, '0'),
 ('JQ-PT9', '{PR5}', 'JQ-T', 6.5, null, '2024-01-01', '0');
insert into naturezaoperacao (naturezaoperacao_id, codigo, nome, flagtipooperacao, flagentradasaida,
  flagmovimentaestoque) values
 ('JQ-NAT-S', 'JQ3', 'JQ SAIDA', '1', 'S', '1'), ('JQ-NAT-N', 'JQ4', 'JQ SEM ESTOQUE', '1', 'S', '0');
insert into produto (produto_id, codigo, nome, imagem_id, eantributavel, flagexcluido) values
 ('JQ-PR1', 'JQP1', 'JQ UM', 'JQ-IMG', '7890000009991', '0'), ('JQ-PR2', 'JQP2', 'JQ DOIS', null, null, null),
 ('JQ-PR3', 'JQP3', 'JQ TRES', null, null, '0'), ('JQ-PR4', 'JQP4', 'JQ QUATRO', null, null, '0'),
 ('JQ-PR5', 'JQP5', 'JQ CINCO', null, null, '0'), ('JQ-PR6', 'JQP6', 'JQ SEIS', null, null, '0'),
 ('JQ-PR7', 'JQP7', 'JQ EXCLUIDO', null, null, '1'), ('JQ-PR8', 'JQP8', 'JQ DE OUTRO', null, null, '0');
insert into produtopessoa (produtopessoa_id, produto_id, pessoa_id, codigo, nome) values
 ('JQ-PP1', 'JQ-PR1', 'JQ-FORN', 'F1', null), ('JQ-PP2', 'JQ-PR2', 'JQ-FORN', 'F2', 'JQ DOIS DO FORNECEDOR'),
 ('JQ-PP2B', 'JQ-PR2', 'JQ-FORN', 'F2B', 'JQ DOIS OUTRO CODIGO'), ('JQ-PP3', 'JQ-PR3', 'JQ-FORN', 'F3', null),
 ('JQ-PP4', 'JQ-PR4', 'JQ-FORN', 'F4', null), ('JQ-PP5', 'JQ-PR5', 'JQ-FORN', 'F5', null),
 ('JQ-PP6', 'JQ-PR6', 'JQ-FORN', 'F6', null), ('JQ-PP7', 'JQ-PR7', 'JQ-FORN', 'F7', null),
 ('JQ-PP8', 'JQ-PR8', 'JQ-OUTRO', 'O8', null), ('JQ-PP1X', 'JQ-PR1', 'JQ-OUTRO', 'O1', null);
insert into movimentosaida (movimentosaida_id, empresa_id, naturezaoperacao_id, data, valortotal, flagcancelado,
  flagexcluido, flagtipooperacao) values
 ('JQ-V1', 'JQ-E3', 'JQ-NAT-S', CURDATE(), 1, '0', '0', '1'),
 ('JQ-V2', 'JQ-E3', 'JQ-NAT-S', SUBDATE(CURDATE(), INTERVAL 1 MONTH), 1, null, null, null),
 ('JQ-V3', 'JQ-E3', 'JQ-NAT-S', SUBDATE(CURDATE(), INTERVAL 1 MONTH) - INTERVAL 1 DAY, 1, '0', '0', '1'),
 ('JQ-V4', 'JQ-E3', 'JQ-NAT-S', CURDATE(), 1, '1', '0', '1'),
 ('JQ-V5', 'JQ-E3', 'JQ-NAT-S', CURDATE(), 1, '0', '1', '1'),
 ('JQ-V6', 'JQ-E3', 'JQ-NAT-N', CURDATE(), 1, '0', '0', '1'),
 ('JQ-V7', 'JQ-E3', 'JQ-NAT-S', CURDATE(), 1, '0', '0', '2');
insert into movimentosaidaproduto (movimentosaidaproduto_id, movimentosaida_id, produto_id, quantidadecomercial,
  valortotal, flagcancelado) values
 ('JQ-L1', 'JQ-V1', 'JQ-PR1', 4, 40, '0'), ('JQ-L2', 'JQ-V2', 'JQ-PR1', 1, 10.5, null),
 ('JQ-L3', 'JQ-V1', 'JQ-PR2', 2, 20, '0'), ('JQ-L4', 'JQ-V1', 'JQ-PR3', 5, 50, '0'),
 ('JQ-L5', 'JQ-V2', 'JQ-PR4', 5, 49, '0'), ('JQ-L6', 'JQ-V1', 'JQ-PR5', 3, 30, '1'),
 ('JQ-L7', 'JQ-V1', 'JQ-PR5', 1, 10, '0'), ('JQ-L8', 'JQ-V1', 'JQ-PR6', 2, 21, '0'),
 ('JQ-L9', 'JQ-V1', 'JQ-PR7', 9, 90, '0'), ('JQ-L10', 'JQ-V1', 'JQ-PR8', 9, 90, '0'),
 ('JQ-L11', 'JQ-V3', 'JQ-PR6', 9, 90, '0'), ('JQ-L12', 'JQ-V4', 'JQ-PR6', 9, 90, '0'),
 ('JQ-L13', 'JQ-V5', 'JQ-PR6', 9, 90, '0'), ('JQ-L14', 'JQ-V6', 'JQ-PR6', 9, 90, '0'),
 ('JQ-L15', 'JQ-V7', 'JQ-PR6', 9, 90, '0');
insert into produto (produto_id, codigo, nome, flagservico, flagexcluido) values
 ('JQ-PR9', 'JQP9', 'JQ SERVICO', '1', '0'), ('JQ-PR10', 'JQP10', 'JQ SERVICO NULO', null, null);
insert into movimentosaidaproduto (movimentosaidaproduto_id, movimentosaida_id, produto_id, flagcancelado) values
 ('JQ-L20', 'JQ-S1', 'JQ-PR1', '0'), ('JQ-L21', 'JQ-S1', 'JQ-PR9', '0'), ('JQ-L22', 'JQ-S1', 'JQ-SEM-CADASTRO', '0'),
 ('JQ-L23', 'JQ-S1', 'JQ-PR7', '0'), ('JQ-L24', 'JQ-S2', 'JQ-PR1', null), ('JQ-L25', 'JQ-S2', 'JQ-PR2', '1'),
 ('JQ-L26', 'JQ-S2', 'JQ-PR10', null), ('JQ-L27', 'JQ-S3', 'JQ-PR3', '0'), ('JQ-L28', 'JQ-S6', 'JQ-PR4', '0'),
 ('JQ-L29', 'JQ-S9', 'JQ-PR5', '0'), ('JQ-L30', 'JQ-S8', 'JQ-PR6', '0'), ('JQ-L31', 'JQ-S11', 'JQ-PR6', '0')
)SQL";

// A date-time or its absence, ordered as "newest first" orders it: no date
// comes after every date.
std::string Newer(const char* a, const char* b) {
    // Builds the row tuple (date with null read as '1000-01-01', report id) for alias x. Tuples
    // compare left to right, so a missing date is older than any real one, and the id breaks a tie
    // on the same instant. For example, JQ-R1 and JQ-R2 share one timestamp, and JQ-R2 is newer
    // because 'JQ-R2' > 'JQ-R1'.
    auto key = [](const std::string& x) {
        return "(coalesce(" + x + ".datacadastro, '1000-01-01'), " + x + ".deviceextrainfo_id)";
    };
    // The result is true when a's row is strictly newer than b's. The NOT EXISTS filters below use
    // it to keep only the rows that nothing is newer than.
    return key(a) + " > " + key(b);
}

// Each registered device's newest report: newest among the registered
// reports of its IMEI, then newest of its device.
std::string PositionsReference() {
    // registered drops reports whose device id is in no aparelho row (JQ-R3) or is null (JQ-R4).
    // newest_of_imei keeps the newest per IMEI, with <=> so that null IMEIs form one group (JQ-R9
    // beats the undated JQ-R10). newest_of_device keeps the newest per device, so JQ-R6 beats the
    // older JQ-R5 of the same device under another IMEI. The name and picture come from the
    // smallest device id holding the report's IMEI: JQ-R11 is JQ-AP5B's report, but its IMEI leads
    // to JQ-AP5A and so to person JQ-P1.
    return "with registered as (select y.* from deviceextrainfo y"
           "  where y.aparelho_id in (select a.aparelho_id from aparelho a)),"
           " newest_of_imei as (select r.* from registered r where not exists (select 1 from registered z"
           "  where z.imei <=> r.imei and " + Newer("z", "r") + ")),"
           " newest_of_device as (select n.* from newest_of_imei n where not exists (select 1 from newest_of_imei z"
           "  where z.aparelho_id = n.aparelho_id and " + Newer("z", "n") + "))"
           " select d.*, case when d.datacadastro < curdate() then 'off' else 'on' end status_day,"
           " coalesce(p.nome, ap.nome) nome, coalesce(p.imagem_id, 'semimagem') imagem_id"
           " from deviceextrainfo d"
           " left join aparelho ap on (ap.aparelho_id = (select min(x.aparelho_id) from aparelho x"
           "  where x.imei = d.imei))"
           " left join pessoa p on (p.pessoa_id = ap.pessoa_id)"
           " where d.deviceextrainfo_id in (select deviceextrainfo_id from newest_of_device)"
           " order by d.datacadastro desc, d.deviceextrainfo_id desc";
}

// First day of the current month: the last day of the previous month plus one.
constexpr const char* kMonthStart = "ADDDATE(LAST_DAY(CURDATE() - INTERVAL 1 MONTH), 1)";
// First day of the month five months back, so the range up to last_day(curdate()) spans six
// calendar months, the current one included.
constexpr const char* kSixMonthsStart = "ADDDATE(LAST_DAY(CURDATE() - INTERVAL 6 MONTH), 1)";

// A sale that counts on the goal screens, `s` the document.
std::string CountingSale(const char* s) {
    // The sale's own flags are tested with null read as '0'. The operation type, though, comes
    // from the naturezaoperacao row and not from the sale's own flagtipooperacao column.
    const std::string a(s);
    // A sale whose operation row is missing gets null from the subquery and does not count. JQ-S6
    // (cancelled), JQ-S7 (deleted) and JQ-S8 (operation type '2') drop out, and JQ-S2, whose flags
    // are null, counts.
    return "coalesce(" + a + ".flagcancelado, '0') = '0' and coalesce(" + a + ".flagexcluido, '0') = '0'"
           " and (select n.flagtipooperacao from naturezaoperacao n where n.naturezaoperacao_id = " + a +
           ".naturezaoperacao_id) = '1'";
}

// Each goal month of the six, with its goal, its sales and the returned
// goods paid on sales of companies that had a goal in the six months.
std::string SixMonthsReference(const std::string& company) {
    // Holds '%' where the table alias goes. An empty company gives an empty filter, so every
    // company counts.
    const std::string of_company = company.empty() ? "" : " and %.empresa_id = '" + company + "'";
    // Puts the alias in place of each '%'. The search restarts from the start each time; this ends
    // because the aliases used hold no '%'.
    auto in = [&](const char* alias) {
        std::string text = of_company;
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%')) text.replace(at, 1, alias);
        return text;
    };
    // Goals are grouped by year and month. Each group's first day is its earliest goal date minus
    // (day of month - 1) days. JQ-M2 (999) falls on the day before the range and adds nothing, so
    // the sixth month back shows JQ-M1's 1000. valor_venda is null for a month with no counted
    // sale. Returns are payments of type 6 (JQ-MP5, type 1, is left out), and only for companies
    // with a goal in the six months, which drops JQ-MP3 on JQ-E3. Rows are ordered by month name,
    // as the builder's column is ordered.
    return std::string("select monthname(g.primeiro_dia) mes, g.valor_meta,") +
           " (select sum(s.valortotal) from movimentosaida s where " + CountingSale("s") +
           "  and s.data between g.primeiro_dia and last_day(g.primeiro_dia)" + in("s") + ") valor_venda,"
           " coalesce((select sum(mp.valor) from movimentosaidapagamento mp"
           "  inner join movimentosaida s on (s.movimentosaida_id = mp.movimentosaida_id)"
           "  where mp.tipopagamento = 6 and " + CountingSale("s") +
           "  and s.data between g.primeiro_dia and last_day(g.primeiro_dia)" + in("s") +
           "  and s.empresa_id in (select mt.empresa_id from metavenda mt"
           "   where mt.data between " + kSixMonthsStart + " and last_day(curdate()))), 0.0000) valortroca"
           " from (select min(m.data) - interval (dayofmonth(min(m.data)) - 1) day primeiro_dia,"
           "  sum(m.valor) valor_meta"
           "  from metavenda m where m.data between " + kSixMonthsStart + " and last_day(curdate())" + in("m") +
           "  group by year(m.data), month(m.data)) g order by 1";
}

// This month's goal, sales and returned goods ('TROCA') of each company with a goal.
std::string StoreGoalsReference() {
    // Returns here match the payment name 'TROCA', not the payment type. They check only the
    // document's cancelled and deleted flags, not its operation. So JQ-MP4 on the cancelled JQ-S6
    // drops out and JQ-MP7 on JQ-S2 counts. The left joins keep a goal whose company or person row
    // is missing, with null code and name. The casts to two decimals make the text match the
    // builder's, so JQ-S1's extra 0.0001 does not show.
    return std::string("select pe.codigo, pe.nome, cast(sum(m.valor) as decimal(15,2)) valormeta,") +
           " (select cast(sum(s.valortotal) as decimal(15,2)) from movimentosaida s where s.empresa_id = m.empresa_id"
           "  and " + CountingSale("s") + " and s.data between " + kMonthStart + " and last_day(curdate())) valorvenda,"
           " coalesce((select sum(mp.valor) from movimentosaidapagamento mp"
           "  inner join movimentosaida ms on (ms.movimentosaida_id = mp.movimentosaida_id)"
           "  where mp.nomecondicaopagamento = 'TROCA' and ms.empresa_id = m.empresa_id"
           "  and coalesce(ms.flagcancelado, '0') = '0' and coalesce(ms.flagexcluido, '0') = '0'"
           "  and ms.data between " + kMonthStart + " and last_day(curdate())), 0.0000) valortroca"
           " from metavenda m left join empresa e on (e.empresa_id = m.empresa_id)"
           " left join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " where m.data between " + kMonthStart + " and last_day(curdate()) group by m.empresa_id order by 1, 2";
}

// This month's goal and sales of each week that has a goal.
std::string WeekGoalsReference(const std::string& company) {
    // Empty company: goals of every company are summed.
    const std::string goal_company = company.empty() ? "" : " and mt.empresa_id = '" + company + "'";
    // The same company filter on the sales side. Empty means every company's sales.
    const std::string sale_company = company.empty() ? "" : " and s.empresa_id = '" + company + "'";
    // A week's sales are this month's counted sales whose week() equals the goal date's week(), so
    // a week without any goal gives no row even if it had sales.
    return "select week(mt.data) semana, (select sum(s.valortotal) from movimentosaida s where " + CountingSale("s") +
           sale_company + " and s.data between " + kMonthStart + " and last_day(curdate())"
           " and week(s.data) = week(mt.data)) venda_total, sum(mt.valor) valor_meta"
           " from metavenda mt where mt.data between " + kMonthStart + " and last_day(curdate())" + goal_company +
           " group by week(mt.data) order by 1";
}

// This month's sales per day.
std::string DailySalesReference(const std::string& company) {
    // Each day's total is divided by 10000 and rounded to a whole number by the cast, so a day
    // totalling 15000 shows 2. The year and month test keeps JQ-S2 on the last day of the month
    // and drops JQ-S11 on the first day of the next.
    return "select day(s.data) dia, cast(sum(s.valortotal)/10000 as decimal(15,0)) valor from movimentosaida s"
           " where year(s.data) = year(curdate()) and month(s.data) = month(curdate()) and " + CountingSale("s") +
           (company.empty() ? "" : " and s.empresa_id = '" + company + "'") + " group by s.data order by s.data";
}

// Each company with a goal: the time of its first opening and of its last
// closing today.
std::string OpeningTimesReference() {
    // Only companies whose person is not deleted and that have any goal at all are listed.
    // date(datahora) = curdate() keeps JQ-A1 at midnight and JQ-A2 at 23:59:59 but drops JQ-A3, a
    // second before, and JQ-A4 tomorrow, so {E2} opens at 00:00:00 and closes at 23:59:59 (JQ-F1).
    // A company with no opening or closing today gets an empty string.
    return "select e.empresa_id,"
           " coalesce((select time(min(a.datahora)) from aberturacaixa a where a.empresa_id = e.empresa_id"
           "  and date(a.datahora) = curdate()), '') abertura,"
           " coalesce((select time(max(f.datahora)) from fechamentocaixa f where f.empresa_id = e.empresa_id"
           "  and date(f.datahora) = curdate()), '') fechamento"
           " from empresa e inner join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " where coalesce(pe.flagexcluido, '0') = '0' and e.empresa_id in (select mt.empresa_id from metavenda mt)"
           " order by pe.codigo";
}

// The stored price function, row by row.
std::string PricesReference() {
    // One row per price row of a live product in a live table, even when that price row is deleted
    // (JQ-PT3 stays). The price is getPreco's answer cut, not rounded, to two decimals, not the
    // row's own precofinal. So all rows of one product and table show the same price, and a value
    // of 1.1119 would show as 1.11.
    return "select pp.produtotabelapreco_id, p.produto_id, p.codigo produto_codigo, t.nome,"
           " truncate(getPreco(p.produto_id, pp.tabelapreco_id), 2) preco"
           " from produto p inner join produtotabelapreco pp on (pp.produto_id = p.produto_id)"
           " inner join tabelapreco t on (t.tabelapreco_id = pp.tabelapreco_id)"
           " where coalesce(p.flagexcluido, '0') = '0' and coalesce(t.flagexcluido, '0') = '0'"
           " order by pp.tabelapreco_id, p.produto_id, pp.produtotabelapreco_id";
}

// The supplier's products sold in the last month, by quantity (most or
// least), each counted once per code the supplier has for it.
std::string BestSellersReference(bool most_sold) {
    // Joining the supplier's codes to the sale lines counts a line once per code. JQ-L3 (2 units
    // of JQ-PR2, codes F2 and F2B) gives 4. Documents from one month back count (JQ-V2), a day
    // earlier does not (JQ-V3). A null document operation type counts as '1', so JQ-V7 ('2') is
    // out. The operation must be an outgoing one that moves stock, which drops JQ-V6. Ties on
    // quantity go by product id, and then the list is cut to five.
    return std::string("select pp.produto_id, p.eantributavel, subdate(curdate(), interval 1 month) dataini,") +
           " coalesce(p.imagem_id, 'semimagem') imagem_id, sum(l.valortotal) ValorTotal,"
           " sum(l.quantidadecomercial) QtdTotal"
           " from produtopessoa pp inner join movimentosaidaproduto l on (l.produto_id = pp.produto_id)"
           " left join produto p on (p.produto_id = pp.produto_id)"
           " where pp.pessoa_id = 'JQ-FORN' and coalesce(p.flagexcluido, '0') = '0'"
           " and coalesce(l.flagcancelado, '0') = '0' and l.movimentosaida_id in (select s.movimentosaida_id"
           "  from movimentosaida s inner join naturezaoperacao n on (n.naturezaoperacao_id = s.naturezaoperacao_id)"
           "  where s.data >= subdate(curdate(), interval 1 month) and coalesce(s.flagtipooperacao, '1') = '1'"
           "  and coalesce(s.flagcancelado, '0') = '0' and coalesce(s.flagexcluido, '0') = '0'"
           "  and n.flagentradasaida = 'S' and n.flagmovimentaestoque = '1')"
           " group by pp.produto_id order by 6" + (most_sold ? " desc" : "") + ", 1 limit 5";
}

// This month's distinct goods (no services) sold by companies with goals
// against the live products.
std::string ProductMixReference() {
    // Sold goods are distinct product ids on counted lines of companies with any goal. The produto
    // subquery drops services (JQ-PR9) and lines whose product has no row (JQ-SEM-CADASTRO).
    // Deleted products still count as sold (JQ-PR7) but not in mix_total. A null flagservico
    // counts as a good (JQ-PR10). part is the share in percent, with two decimals.
    return std::string("select x.mix_vendido, x.mix_total,") +
           " cast((x.mix_vendido / x.mix_total) * 100 as decimal(15,2)) part from (select"
           " (select count(distinct l.produto_id) from movimentosaidaproduto l"
           "  inner join movimentosaida s on (s.movimentosaida_id = l.movimentosaida_id)"
           "  where coalesce(l.flagcancelado, '0') = '0' and coalesce(s.flagcancelado, '0') = '0'"
           "  and coalesce(s.flagexcluido, '0') = '0' and s.data between " + kMonthStart + " and last_day(curdate())"
           "  and s.naturezaoperacao_id in (select n.naturezaoperacao_id from naturezaoperacao n"
           "   where coalesce(n.flagtipooperacao, '1') = '1')"
           "  and s.empresa_id in (select mt.empresa_id from metavenda mt)"
           "  and l.produto_id in (select p.produto_id from produto p where coalesce(p.flagservico, '0') = '0'))"
           " mix_vendido,"
           " (select count(*) from produto p where coalesce(p.flagexcluido, '0') = '0') mix_total) x";
}

// Some columns of a builder's rows, in an order of the test's.
std::string Columns(const std::string& builder, const std::string& columns, const std::string& order) {
    // The builder becomes a derived table, so only the named columns, in the test's order, are
    // compared. Extra columns or the builder's own ordering do not matter.
    return "select " + columns + " from (" + builder + ") b order by " + order;
}

// One comparison: the service's builder SQL against a plain query of the same meaning. Both pass
// through WithDemoIds before they run.
struct SameRows {
    // Label shown by SCOPED_TRACE when this case fails.
    const char* what;
    std::string builder;
    std::string reference;
    size_t at_least;  // rows, so that two empty answers prove nothing
};

// All tests share one copy of the demo store, "dbjobsmeaning", with kRows added once. The tests
// here only read, so their order does not change what they see.
class JobsReadsMeaning : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db_ = std::make_unique<TestDatabase>("dbjobsmeaning");
        // The ids must be substituted first, or the {E1}-style names would be stored as text.
        db_->Execute(WithDemoIds(kRows));
    }
    static void TearDownTestSuite() { db_.reset(); }

    // Cases run one after another on a single session. EXPECT is used instead of ASSERT, so one
    // failing case does not stop the rest.
    static void Expect(const std::vector<SameRows>& cases) {
        SqlSession session(*db_);
        for (const SameRows& c : cases) {
            SCOPED_TRACE(c.what);
            const ResultRows built = session.Query(WithDemoIds(c.builder));
            const ResultRows reference = session.Query(WithDemoIds(c.reference));
            // Rows compare as text, value by value and in order. So the reference must give the
            // same decimals and the same row order as the builder: 10.00 and 10.0000 differ.
            EXPECT_EQ(built.rows, reference.rows);
            EXPECT_GE(built.rows.size(), c.at_least);
        }
    }

    static inline std::unique_ptr<TestDatabase> db_;
};

TEST_F(JobsReadsMeaning, NewestPositionOfEachRegisteredDevice) {
    using namespace jobs;
    Expect({{"positions, whole rows in their order", CollaboratorPositionsSql(), PositionsReference(), 7}});
    // The cases the rows above decide, spelled out.
    SqlSession session(*db_);
    // The added reports are joined sorted as id strings, so JQ-R11 sorts before JQ-R2.
    const ResultRows ours = session.Query(
        "select group_concat(b.deviceextrainfo_id order by b.deviceextrainfo_id) from (" + CollaboratorPositionsSql() +
        ") b where b.deviceextrainfo_id like 'JQ-%'");
    // JQ-R2 wins the IMEI-1 group by id on a tied time. JQ-R6 beats JQ-R5 by date, JQ-R7 beats
    // JQ-R8 (their IMEIs differ only in case), JQ-R9 beats the undated JQ-R10, and JQ-R11 stands
    // alone.
    EXPECT_EQ(ours.rows.at(0).at(0), "JQ-R11,JQ-R2,JQ-R6,JQ-R7,JQ-R9");
}

TEST_F(JobsReadsMeaning, GoalScreensSumTheirMonthsAndWeeks) {
    using namespace jobs;
    // WithDemoIds on the bare name gives the id text the builders take as an argument.
    const std::string e1 = WithDemoIds("{E1}"), e2 = WithDemoIds("{E2}");
    // The columns both sides of the six-month cases are compared on.
    const std::string six = "b.mes, b.valor_meta, b.valor_venda, b.valortroca";
    Expect({
        {"six months of one company", Columns(SixMonthSalesSql(e1, true), six, "b.mes"),
         SixMonthsReference(e1), 3},
        {"six months of another company", Columns(SixMonthSalesSql(e2, true), six, "b.mes"),
         SixMonthsReference(e2), 1},
        {"six months of every company", Columns(SixMonthSalesSql("", true), six, "b.mes"),
         SixMonthsReference(""), 4},
        {"every company's goal this month",
         Columns(StoreGoalsSql(true), "b.codigo, b.nome, b.valormeta, b.valorvenda, b.valortroca", "1, 2"),
         StoreGoalsReference(), 2},
        {"weeks of one company", Columns(WeekGoalsSql(e1), "b.semana, b.venda_total, b.valor_meta", "1"),
         WeekGoalsReference(e1), 2},
        {"weeks of every company", Columns(WeekGoalsSql(""), "b.semana, b.venda_total, b.valor_meta", "1"),
         WeekGoalsReference(""), 2},
        {"daily sales of one company", DailySalesSql(e1), DailySalesReference(e1), 3},
        {"daily sales of every company", DailySalesSql(""), DailySalesReference(""), 3},
        {"today's first opening and last closing",
         Columns(RegisterOpeningStatusSql(), "b.empresa_id, b.loja_aberturacaixa, b.loja_fechamentocaixa",
                 "b.empresa_codigo"),
         OpeningTimesReference(), 2},
    });
}

// Each exact lookup is checked against the service's own wide search for the same code. For a code
// only one product holds, the two must give the same rows.
TEST_F(JobsReadsMeaning, PricesAndExactCodes) {
    using namespace jobs;
    Expect({
        {"every price as the price function gives it", ProductPricesSql(), PricesReference(), 18},
        // A code only one product holds: the exact lookup answers what the
        // search inside the codes and names answers.
        {"a barcode", ProductCodeSearchSql("7890000000017", ""), ProductSearchSql("7890000000017", ""), 1},
        {"a code", ProductCodeSearchSql("12-345", ""), ProductSearchSql("12-345", ""), 1},
        {"a code that is part of a barcode too", ProductCodeSearchSql("000001", ""), ProductSearchSql("000001", ""),
         1},
    });
}

// The reference counts by the flags, so the equality shows the builder drops the same service,
// missing and out-of-month lines.
TEST_F(JobsReadsMeaning, ProductMixCountsEachGoodOnce) {
    using namespace jobs;
    // Of the rows above JQ-PR1 (sold twice), JQ-PR7 (deleted) and JQ-PR10 count.
    Expect({{"this month's mix", ProductMixSql(), ProductMixReference(), 1}});
}

// The columns are read by their names here, since Columns selects them by name from the builder's
// rows.
TEST_F(JobsReadsMeaning, SupplierBestAndWorstSellersOfTheLastMonth) {
    using namespace jobs;
    const std::string columns = "b.produto_id, b.eantributavel, b.dataini, b.imagem_id, b.ValorTotal, b.QtdTotal";
    Expect({
        {"the five sold most", Columns(SupplierBestSellersSql("JQ-FORN", true), columns, "b.QtdTotal desc, 1"),
         BestSellersReference(true), 5},
        {"the five sold least", Columns(SupplierBestSellersSql("JQ-FORN", false), columns, "b.QtdTotal, 1"),
         BestSellersReference(false), 5},
    });
    // The rows' own order, ties on 5 and on 2 by product; JQ-PR2 counts once per code.
    SqlSession session(*db_);
    // Reads the builder's own row order, without Columns re-sorting it, and casts quantities to
    // whole numbers for the text.
    const ResultRows top =
        session.Query("select group_concat(concat(b.produto_id, ':', cast(b.QtdTotal as signed)) separator ' ')"
                      " from (" + SupplierBestSellersSql("JQ-FORN", true) + ") b");
    // JQ-PR1 has 4 units on JQ-V1 and 1 on JQ-V2. JQ-PR3 and JQ-PR4 have 5 each. JQ-PR2 has 2
    // units counted twice. JQ-PR6 has only JQ-L8's 2. JQ-PR5's cancelled line leaves it 1, so it
    // falls sixth and drops out.
    EXPECT_EQ(top.rows.at(0).at(0), "JQ-PR1:5 JQ-PR3:5 JQ-PR4:5 JQ-PR2:4 JQ-PR6:2");
}

}  // namespace
}  // namespace zelto::test
