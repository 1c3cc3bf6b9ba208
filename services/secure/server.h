// The manager app's endpoint, mounted at "/secure/*": a gate in front of the
// routes (every request other than GET carries a token of today, or logs in
// with its headers), the user behind a token, remote approvals, the sales
// monitor and the data collector.
#pragma once

#include "services/endpoint_kit/route_table.h"

namespace zelto {

class TSecureServer : public TEndpoint<TSecureServer> {
public:
    static constexpr const char* kClassName = "TSecureServer";
    void Service(web::TServerContext& context, web::Request& request, web::Response& response) override;
    // Every route of the endpoint, as it registers them.
    static const RouteTable& Table();
};

}  // namespace zelto
