// The lookups a till makes at the checkout: discount coupons and gift
// voucher coupons (by code or id), the CresceVendas integration settings and
// gift lists. Each answers the dataset envelope with field definitions and
// JSON nulls.
#include <string>

#include "data/json/envelope.h"
#include "data/session/connection.h"
#include "data/session/query.h"
#include "services/core/operations.h"
#include "services/core/promotions_sql.h"

namespace zelto::core {

namespace {

std::string EnvelopeOf(std::string_view sql, std::string_view name) {
    auto connection = NewDatabaseConnection();
    DataSet rows;
    OpenQuery(rows, sql, connection.get());
    return DataSetToJsonText(rows, name, true, "", true, true);
}

}  // namespace

std::string GetDiscountCoupon(std::string_view codigo) {
    return EnvelopeOf(DiscountCouponSql(codigo), "cupomdesconto");
}

std::string GetGiftVoucherCoupon(std::string_view codigo) {
    return EnvelopeOf(GiftVoucherCouponSql(codigo), "cupomvalepresente");
}

std::string GetCresceVendasIntegrations() {
    return EnvelopeOf(kCresceVendasIntegrationsSql, "integracaocrescevendas");
}

std::string GetGiftList(std::string_view codigo) { return EnvelopeOf(GiftListSql(codigo), "listapresente"); }

}  // namespace zelto::core
