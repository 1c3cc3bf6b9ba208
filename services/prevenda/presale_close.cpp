// Closing a pre-sale: it is released to the checkout (`flagpermitefaturar`
// '1'), where the point of sale picks it up, and the app receives its
// receipt. A closed pre-sale takes no further close and no order copy.
#include "data/json/json_status.h"
#include "data/session/query.h"
#include "services/endpoint_kit/transaction_runner.h"
#include "services/prevenda/closing.h"
#include "services/prevenda/closing_sql.h"
#include "services/prevenda/operations.h"
#include "services/prevenda/presale_lock.h"

namespace zelto::prevenda {

std::string ClosePreSale(std::string_view prevenda_id) {

    auto connection = NewDatabaseConnection();
    // Under the pre-sale's lock no item or customer change lands between the
    // test below and the close, and of two closes at once the second sees
    // the first one's work and is refused.
    LockedPreSale presale(*connection, prevenda_id);
    if (!presale.Found()) return JsonResultMessage2(false, kPreSaleNotFound);
    if (presale.OpenAtTerminal()) return JsonResultMessage2(false, kPreSaleOnAnotherDevice);
    if (presale.Closed()) return JsonResultMessage2(false, kPreSaleClosed);

    const std::string id = presale.Header()["prevenda_id"].AsString();
    std::string receipt;
    // The receipt is read inside the close's transaction: a receipt that
    // cannot be made leaves the pre-sale open, so the app never shows a
    // close it could not print.
    const std::string failure = RunInTransaction(*connection, [&] {
        ExecuteSQL(ClosePreSaleSql(id), connection.get());
        receipt = BuildPreSaleReceipt(id, *connection);
    }, kDeadlockAttempts);
    if (!failure.empty()) return JsonResultMessage2(false, failure);
    return JsonResultMessage2(true, receipt);
}

}  // namespace zelto::prevenda
