// The cash-register screens' SQL: a cash bag by its seal, today's opening
// and closing times, and the registers open now with their cash.
#include "services/jobs/results_registers_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/jobs/results_terms_sql.h"

namespace zelto::jobs {

namespace {

// The closing, its opening, the bag carrier (u), the company and its person.
const std::string kClosingJoins =
    " from fechamentocaixa f"
    " left join aberturacaixa a on (a.aberturacaixa_id = f.aberturacaixa_id)"
    " left join usuario u on (u.usuario_id = f.malote_usuario_id)";

// Refers to f, so it must follow kClosingJoins.
const std::string kClosingCompany =
    " left join empresa e on (e.empresa_id = f.empresa_id)"
    " left join pessoa pe on (pe.pessoa_id = e.pessoa_id)";

// Compared as texts, as the app's colour rules were written: '' (no opening
// today) sorts before every time.
std::string OpeningColours(std::string_view o) {
    const std::string t(o);
    // The text t is spliced in many times, so it must be a plain expression. Examples: '07:55:00'
    // gives card bgm-white, avatar bgm-green and font bgm-white. '08:05:00' gives amber, white and
    // black. '' gives card gray and, sorting low, avatar green. A time from 08:00:01 to 08:00:59
    // matches no card branch, so card is null.
    return "case when " + t + " <= '08:00:00' and " + t + " >= '00:00:01' then 'bgm-white'"
           " when " + t + " <= '08:10:00' and " + t + " >= '08:01:00' then 'bgm-amber'"
           " when " + t + " > '08:10:00' then 'bgm-pink'"
           " when " + t + " = '' then 'bgm-gray' end card,"
           " case when " + t + " <= '08:00:00' then 'bgm-green' when " + t +
           " > '08:00:00' then 'bgm-white' end avatar,"
           " case when " + t + " <= '08:00:00' then 'bgm-white' when " + t + " > '08:00:00' then 'bgm-black' end"
           " font_avatar";
}

// A date-time column within today: the day's bounds, not DATE() around the
// column, so the column's index serves the range.
std::string Today(std::string_view column) {
    const std::string c(column);
    // The lower bound is included and the upper bound is excluded, so a moment just before
    // midnight counts as today and midnight itself counts as tomorrow. The column text appears
    // twice.
    return c + " >= CURDATE() and " + c + " < CURDATE() + INTERVAL 1 DAY";
}

}  // namespace

// The aggregates have no GROUP BY, so the statement gives a single row that sums every closing
// under the seal, with qtde_caixa counting those closings. pe.nome, u.nome and numerolacre are not
// aggregated; if the closings differ in them, one of their values is reported. The seal enters
// only as a quoted literal.
std::string CashBagSql(std::string_view numerolacre) {
    // The seal carrier's picture: the bag user's person (uf is the same user).
    return "select pe.nome nome_empresa, u.nome nome_usuariomalote, f.numerolacre,"
           " coalesce(pu.imagem_id, 'semimagem') imagem_id, max(f.datahora) datahora_fechamento,"
           " sum(f.saldo) saldo, sum(f.vendabruta) vendabruta, sum(f.vendaliquida) vendaliquida,"
           " sum(f.vendacancelada) cancelamentos, sum(f.sangria) sangrias, COUNT(f.fechamentocaixa_id) qtde_caixa" +
           kClosingJoins + kClosingCompany +
           " left join usuario uf on (uf.usuario_id = f.malote_usuario_id)"
           " left join pessoa pu on (pu.pessoa_id = uf.pessoa_id)"
           " where f.numerolacre = " + SqlQuoted(numerolacre);
}

std::string CashBagRegistersSql(std::string_view numerolacre) {
    // One row per closing under the seal, ordered by opening time. ua opened the register, uf
    // closed it and u carried the bag. The picture is the closing user's, so pu's join must come
    // after uf's.
    return "select pe.nome nome_empresa, a.datahora datahora_abertura, f.datahora datahora_fechamento,"
           " coalesce(pu.imagem_id, 'semimagem') imagem_id, f.numerocaixa, ua.nome nome_usuariocaixa,"
           " uf.nome nome_usuariocaixafechamento, f.saldo, u.nome nome_usuariomalote" +
           kClosingJoins +
           " left join usuario uf on (uf.usuario_id = f.usuario_id)"
           " left join usuario ua on (ua.usuario_id = a.usuario_id)" +
           kClosingCompany +
           " left join pessoa pu on (pu.pessoa_id = uf.pessoa_id)"
           " where f.numerolacre = " + SqlQuoted(numerolacre) + " ORDER BY a.datahora";
}

std::string RegisterOpeningStatusSql() {
    // The inner select gives each live company, filtered by IsGoalCompany, today's first opening
    // and last closing as time texts, or '' when there was none. The colours read the raw opening
    // text, while open_shop and close_shop show hours and minutes.
    return "select t.*, TIME_FORMAT(t.loja_aberturacaixa, '%H:%i') open_shop,"
           " TIME_FORMAT(t.loja_fechamentocaixa, '%H:%i') close_shop, " +
           OpeningColours("t.loja_aberturacaixa") +
           " from (select e.empresa_id, pe.codigo empresa_codigo, pe.nome empresa_nome,"
           " coalesce((select time(Min(a.datahora)) from aberturacaixa a"
           " where a.empresa_id = e.empresa_id and " + Today("a.datahora") + "), '') loja_aberturacaixa,"
           " coalesce((select Time(Max(f.datahora)) from fechamentocaixa f"
           " where f.empresa_id = e.empresa_id and " + Today("f.datahora") + "), '') loja_fechamentocaixa"
           " from empresa e inner join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " where " + FlagUnset("pe.flagexcluido") + " and " + IsGoalCompany("e.empresa_id") +
           ") t order by t.empresa_codigo";
}

std::string DayCashStatusSql() {
    // b: credits less debits; q: how full the register is against the
    // company's maximum, in per cent.
    const std::string b = "sum(case when mc.flagtipo = 'C' then mc.valor else -mc.valor end)";
    // For example, credits 1000 and debits 100 give b 900. With a maximum of 1500, q is 60, so
    // status_bar is info and extratc is empty. At q 95, extratc is 'true' and status_bar is
    // danger. At exactly 70, no status_bar branch matches and the value is null. At exactly 90,
    // extratc is 'true' and status_bar is warning.
    const std::string q = "((" + b + " / e.pdv_valormaximocaixa) * 100)";
    // Only registers opened today with no closing and only movements of payment type 1 count. Rows
    // are grouped per opening, operator and payment condition. order by 11 sorts by saldo, largest
    // first.
    return "select a.aberturacaixa_id, u.nome operador, c.nome, c.tipopagamento, pe.nome nome_empresa,"
           " u.nome nome_usuario, coalesce(p.imagem_id, 'semimagem') imagem_id,"
           " TIME_FORMAT(a.datahora, \"%H:%i\") hora, e.pdv_valormaximocaixa,"
           " case when " + q + " >= 90 then 'true' else '' end extratc, " + b + " saldo,"
           " case when c.flagtef = 1 then sum(mc.valor) else 0000.00 end valorinformado,"
           " case when " + q + " < 70 then 'info' when " + q + " > 90 then 'danger'"
           " when " + q + " > 70 then 'warning' end status_bar,"
           " CAST(" + q + " AS DECIMAL(15,0)) status_next_extract"
           " from movimentocaixa mc"
           " inner join condicaopagamento c on (c.condicaopagamento_id = mc.condicaopagamento_id)"
           " left join aberturacaixa a on (a.aberturacaixa_id = mc.aberturacaixa_id)"
           " left join usuario u on (u.usuario_id = a.usuario_id)"
           " left join empresa e on (e.empresa_id = a.empresa_id)"
           " left join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " left join pessoa p on (p.pessoa_id = u.pessoa_id)"
           " where " + FlagUnset("mc.flagcancelado") + " and " + FlagUnset("mc.flagexcluido") +
           " and " + Today("a.datahora") + " and c.tipopagamento = 1"
           " and not EXISTS(select 1 from fechamentocaixa fc where fc.aberturacaixa_id = a.aberturacaixa_id)"
           " and " + IsGoalCompany("a.empresa_id") + " group by 1,2,3 order by 11 desc";
}

}  // namespace zelto::jobs
