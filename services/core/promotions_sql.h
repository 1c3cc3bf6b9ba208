// The statements of the flash promotion, coupon and gift list routes, kept
// as the routes have always sent them (spaces included) so that the database
// tests run the very texts the routes run. Every outside value goes through
// SqlQuoted.
#pragma once

#include <string>
#include <string_view>

#include "data/sql_literals.h"
#include "util/datetime.h"

namespace zelto::core {

// The authorised flash promotions, processed ones included. Each filter is
// added only when given: an id, a company, and (when not the empty date) the
// first day of registration.
inline std::string FlashPromotionsSql(DateTime since, std::string_view promocaorelampago_id,
                                      std::string_view empresa_id) {
    std::string sql = "select op.*   from promocaorelampago op  where (1=1)    and coalesce(op.flagautorizado,0) = 1 ";
    if (!promocaorelampago_id.empty()) sql += "   and op.promocaorelampago_id = " + SqlQuoted(promocaorelampago_id);
    if (!empresa_id.empty()) sql += "   and op.empresa_id = " + SqlQuoted(empresa_id);
    if (since.Days() > 0) sql += "   and date(op.datacadastro) >= " + SqlDate(since);
    return sql;
}

// A company's promotions of one code; with `only_open`, only those still to
// be claimed (authorised and unprocessed).
inline std::string FlashPromotionForPosSql(std::string_view codigo, std::string_view empresa_id, bool only_open) {
    std::string sql = "select *   from promocaorelampago p  where p.codigo = " + SqlQuoted(codigo) +
                      "   and p.empresa_id = " + SqlQuoted(empresa_id);
    if (only_open) sql += "   and coalesce(flagprocessado,'0')='0'    and coalesce(flagautorizado,'0')='1' ";
    return sql;
}

// The promotions a claim of this code takes, in any company, locked until the
// claim's transaction ends: a second claim waits, then no longer finds them.
inline std::string ClaimFlashPromotionSql(std::string_view codigo) {
    return "select *   from promocaorelampago p  where p.codigo = " + SqlQuoted(codigo) +
           "   and coalesce(flagprocessado,'0')='0'    and coalesce(flagautorizado,'0')='1'  for update";
}

// Locks one promotion by id, so the label route can tell an unknown id apart
// from one that is already processed (an update that changes nothing counts
// no rows either way).
inline std::string LockFlashPromotionSql(std::string_view promocaorelampago_id) {
    return "select promocaorelampago_id from promocaorelampago where promocaorelampago_id = " +
           SqlQuoted(promocaorelampago_id) + " for update";
}

// Sets one promotion processed at midnight of `day`.
inline std::string MarkFlashPromotionProcessedSql(std::string_view promocaorelampago_id, DateTime day) {
    return "update promocaorelampago    set flagprocessado = '1',        datahoraprocessamento =   " +
           SqlDateMidnight(day.DatePart()) + " where promocaorelampago_id = " + SqlQuoted(promocaorelampago_id);
}

// A discount coupon by its code or its id.
inline std::string DiscountCouponSql(std::string_view codigo) {
    const std::string quoted = SqlQuoted(codigo);
    return "select *   from cupomdesconto p  where ((p.codigodesconto = " + quoted + ") or (p.cupomdesconto_id = " +
           quoted + "))";
}

// A gift voucher coupon by its code or its id.
inline std::string GiftVoucherCouponSql(std::string_view codigo) {
    const std::string quoted = SqlQuoted(codigo);
    return "select *   from cupomvalepresente p  where ((p.codigovalepresente = " + quoted +
           ") or (p.cupomvalepresente_id = " + quoted + "))";
}

inline constexpr std::string_view kCresceVendasIntegrationsSql =
    "select *   from integracaocrescevendas i  where coalesce(i.flagexcluido,'0')='0' ";

inline std::string GiftListSql(std::string_view codigo) {
    return "select *   from listapresente   where codigo = " + SqlQuoted(codigo);
}

}  // namespace zelto::core
