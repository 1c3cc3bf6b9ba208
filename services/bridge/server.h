// The bridge endpoint, mounted at "/bridge/*": the store's bridge program
// asks for, downloads and orders load packages, reports each till's status,
// uploads movements, fiscal XML and pictures, and reads the database clock.
// Replies follow the bridge protocol: "Y" or "Y|data" on success, "N|message"
// on failure.
#pragma once

#include "web/restful_component.h"

namespace zelto {

class TBridgeServer : public web::TRestfulComponent {
public:
    static constexpr const char* kClassName = "TBridgeServer";
    void Init(const web::IWebComponentConfig& config) override;
};

}  // namespace zelto
