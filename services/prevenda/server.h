// The pre-sale app's endpoint, mounted at "/prevenda/*": a salesperson on
// the shop floor opens a pre-sale, names the customer, adds and removes
// items, and closes it for the checkout or turns it into an order.
#pragma once

#include "web/restful_component.h"

namespace zelto {

class TPrevendaServer : public web::TRestfulComponent {
public:
    static constexpr const char* kClassName = "TPrevendaServer";
    void Init(const web::IWebComponentConfig& config) override;
};

}  // namespace zelto
