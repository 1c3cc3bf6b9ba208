// The pre-sale app's endpoint, mounted at "/prevenda/*": a salesperson on
// the shop floor opens a pre-sale, names the customer, adds and removes
// items, and closes it for the checkout or turns it into an order.
#pragma once

#include "services/endpoint_kit/route_table.h"

namespace zelto {

class TPrevendaServer : public TEndpoint<TPrevendaServer> {
public:
    static constexpr const char* kClassName = "TPrevendaServer";
    // Every route of the endpoint, as it registers them.
    static const RouteTable& Table();
};

}  // namespace zelto
