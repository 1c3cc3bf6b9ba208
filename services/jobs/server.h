// The employee app's endpoint, mounted at "/jobs/*": the handheld app of
// store and delivery staff logs in, reads the catalogue and records, polls
// for notifications, posts occurrences and uploads files.
#pragma once

#include "services/endpoint_kit/route_table.h"

namespace zelto {

class TFuncionarioRestServer : public TEndpoint<TFuncionarioRestServer> {
public:
    static constexpr const char* kClassName = "TFuncionarioRestServer";
    // Every route of the endpoint, as it registers them.
    static const RouteTable& Table();
};

}  // namespace zelto
