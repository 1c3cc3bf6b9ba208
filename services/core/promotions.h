// Flash promotions (`promocaorelampago`), discount coupons, gift vouchers,
// the CresceVendas integration rows and gift lists. Every operation takes
// texts and returns its whole reply text.
#pragma once

#include <string>
#include <string_view>

namespace zelto::core {

std::string GetFlashPromotions(std::string_view data, std::string_view promocaorelampago_id,
                               std::string_view empresa_id);
std::string GetFlashPromotionForPos(std::string_view codigo, std::string_view empresa_id, bool only_open);
std::string ClaimFlashPromotion(std::string_view codigo);
std::string SetFlashPromotionProcessed(std::string_view promocaorelampago_id);
std::string GetDiscountCoupon(std::string_view codigo);
std::string GetGiftVoucherCoupon(std::string_view codigo);
std::string GetCresceVendasIntegrations();
std::string GetGiftList(std::string_view codigo);

}  // namespace zelto::core
