// The waiter app's endpoint, mounted at "/restaurante/*".
#pragma once

#include "services/endpoint_kit/route_table.h"

namespace zelto {

class TRestauranteServer : public TEndpointComponent {
public:
    static constexpr const char* kClassName = "TRestauranteServer";
    void Init(const web::IWebComponentConfig& config) override;
    // Every route of the endpoint, as it registers them.
    static const RouteTable& Table();
};

}  // namespace zelto
