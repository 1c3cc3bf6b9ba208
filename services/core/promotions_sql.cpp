/*
 * Builds the SQL texts declared in the header by joining fixed fragments with SqlQuoted values,
 * adding optional filters only when their inputs are given. The claim and lock statements end in
 * "for update", so the row locks they take last only as long as the transaction the caller has
 * open.
 */
#include "services/core/promotions_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::core {

std::string FlashPromotionsSql(DateTime since, std::string_view promocaorelampago_id, std::string_view empresa_id) {
    // The "(1=1)" lets every optional filter below start with "and", whichever of them are
    // present.
    std::string sql = "select op.*   from promocaorelampago op  where (1=1)    and coalesce(op.flagautorizado,0) = 1 ";
    if (!promocaorelampago_id.empty()) sql += "   and op.promocaorelampago_id = " + SqlQuoted(promocaorelampago_id);
    if (!empresa_id.empty()) sql += "   and op.empresa_id = " + SqlQuoted(empresa_id);
    // A date whose day count is zero or less adds no date filter; date() compares only the day
    // part of datacadastro, whatever its time.
    if (since.Days() > 0) sql += "   and date(op.datacadastro) >= " + SqlDate(since);
    return sql;
}

std::string FlashPromotionForPosSql(std::string_view codigo, std::string_view empresa_id, bool only_open) {
    std::string sql = "select *   from promocaorelampago p  where p.codigo = " + SqlQuoted(codigo) +
                      "   and p.empresa_id = " + SqlQuoted(empresa_id);
    // The coalesce calls make a null flagprocessado count as unprocessed and a null flagautorizado
    // as not authorised.
    if (only_open) sql += "   and coalesce(flagprocessado,'0')='0'    and coalesce(flagautorizado,'0')='1' ";
    return sql;
}

std::string ClaimFlashPromotionSql(std::string_view codigo) {
    return "select *   from promocaorelampago p  where p.codigo = " + SqlQuoted(codigo) +
           "   and coalesce(flagprocessado,'0')='0'    and coalesce(flagautorizado,'0')='1'  for update";
}

std::string LockFlashPromotionSql(std::string_view promocaorelampago_id) {
    return "select promocaorelampago_id from promocaorelampago where promocaorelampago_id = " +
           SqlQuoted(promocaorelampago_id) + " for update";
}

std::string MarkFlashPromotionProcessedSql(std::string_view promocaorelampago_id, DateTime day) {
    // The processing time is stored as midnight of the given day, not the current time.
    return "update promocaorelampago    set flagprocessado = '1',        datahoraprocessamento =   " +
           SqlDateMidnight(day.DatePart()) + " where promocaorelampago_id = " + SqlQuoted(promocaorelampago_id);
}

std::string DiscountCouponSql(std::string_view codigo) {
    const std::string quoted = SqlQuoted(codigo);
    // Quoted once and compared with both columns, so a text that is one coupon's code and another
    // coupon's id returns both rows.
    return "select *   from cupomdesconto p  where ((p.codigodesconto = " + quoted + ") or (p.cupomdesconto_id = " +
           quoted + "))";
}

std::string GiftVoucherCouponSql(std::string_view codigo) {
    const std::string quoted = SqlQuoted(codigo);
    return "select *   from cupomvalepresente p  where ((p.codigovalepresente = " + quoted +
           ") or (p.cupomvalepresente_id = " + quoted + "))";
}

std::string GiftListSql(std::string_view codigo) {
    return "select *   from listapresente   where codigo = " + SqlQuoted(codigo);
}

}  // namespace zelto::core
