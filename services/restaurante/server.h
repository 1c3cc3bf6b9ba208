// The waiter app's endpoint, mounted at "/restaurante/*".
#pragma once

#include "services/endpoint_kit/route_table.h"

namespace zelto {

class TRestauranteServer : public TEndpoint<TRestauranteServer> {
public:
    static constexpr const char* kClassName = "TRestauranteServer";
    // Every route of the endpoint, as it registers them.
    static const RouteTable& Table();
};

}  // namespace zelto
