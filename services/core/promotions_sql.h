// The statements of the flash promotion, coupon and gift list routes, kept
// as the routes have always sent them (spaces included) so that the database
// tests run the very texts the routes run. Every outside value goes through
// SqlQuoted.
#pragma once

#include <string>
#include <string_view>

#include "util/datetime.h"

namespace zelto::core {

// The authorised flash promotions, processed ones included. Each filter is
// added only when given: an id, a company, and (when not the empty date) the
// first day of registration.
std::string FlashPromotionsSql(DateTime since, std::string_view promocaorelampago_id, std::string_view empresa_id);

// A company's promotions of one code; with `only_open`, only those still to
// be claimed (authorised and unprocessed).
std::string FlashPromotionForPosSql(std::string_view codigo, std::string_view empresa_id, bool only_open);

// The promotions a claim of this code takes, in any company, locked until the
// claim's transaction ends: a second claim waits, then no longer finds them.
std::string ClaimFlashPromotionSql(std::string_view codigo);

// Locks one promotion by id, so the label route can tell an unknown id apart
// from one that is already processed (an update that changes nothing counts
// no rows either way).
std::string LockFlashPromotionSql(std::string_view promocaorelampago_id);

// Sets one promotion processed at midnight of `day`.
std::string MarkFlashPromotionProcessedSql(std::string_view promocaorelampago_id, DateTime day);

// A discount coupon by its code or its id.
std::string DiscountCouponSql(std::string_view codigo);

// A gift voucher coupon by its code or its id.
std::string GiftVoucherCouponSql(std::string_view codigo);

inline constexpr std::string_view kCresceVendasIntegrationsSql =
    "select *   from integracaocrescevendas i  where coalesce(i.flagexcluido,'0')='0' ";

std::string GiftListSql(std::string_view codigo);

}  // namespace zelto::core
