// The bridge endpoint, mounted at "/bridge/*": the store's bridge program
// asks for, downloads and orders load packages, reports each till's status,
// uploads movements, fiscal XML and pictures, and reads the database clock.
// Replies follow the bridge protocol: "Y" or "Y|data" on success, "N|message"
// on failure; stored or sent text goes into them as one field each
// (ReplyField and FailureReply, services/endpoint_kit/one_line_fields.h).
#pragma once

#include "services/endpoint_kit/route_table.h"

namespace zelto {

class TBridgeServer : public TEndpoint<TBridgeServer> {
public:
    static constexpr const char* kClassName = "TBridgeServer";
    // Every route of the endpoint, as it registers them.
    static const RouteTable& Table();
};

}  // namespace zelto
