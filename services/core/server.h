// The store operations' endpoint, mounted at "/core/*": stock counts and
// occurrences, flash promotions and coupons, products, people and store
// pages for the point-of-sale terminals, the store programs and web pages.
#pragma once

#include "services/endpoint_kit/route_table.h"

namespace zelto {

class TCoreServer : public TEndpoint<TCoreServer> {
public:
    static constexpr const char* kClassName = "TCoreServer";
    // Every route of the endpoint, as it registers them.
    static const RouteTable& Table();
};

}  // namespace zelto
