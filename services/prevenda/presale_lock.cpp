#include "services/prevenda/presale_lock.h"

#include "data/session/query.h"
#include "services/endpoint_kit/desktop_lock.h"
#include "services/prevenda/writes_sql.h"

namespace zelto::prevenda {

namespace {

// As long as the waiter's writes wait for their order: a change of a
// pre-sale is a few statements, so a longer wait means something is stuck.
constexpr int kWaitSeconds = 30;

}  // namespace

LockedPreSale::LockedPreSale(Connection& connection, std::string_view prevenda_id)
    : lock_(std::make_unique<NamedLock>(connection, kPreSaleLockKind, prevenda_id, kWaitSeconds, kPreSaleBusy)) {
    OpenQuery(header_, LivePreSaleSql(prevenda_id), &connection);
    header_.First();
    found_ = !header_.IsEmpty();
    if (!found_) return;
    // The desktop lock is asked with the stored id, the one the desktop
    // programs register.
    open_at_terminal_ = FindRecordLock("prevenda", header_["prevenda_id"].AsString(), connection);
    closed_ = header_["flagpermitefaturar"].AsString() == "1";
}

std::string LockedPreSale::ChangeRefusal() const {
    if (open_at_terminal_) return std::string(kPreSaleOpenAtTerminal);
    if (!found_) return std::string(kPreSaleNotFound);
    if (closed_) return std::string(kPreSaleClosed);
    return "";
}

}  // namespace zelto::prevenda
