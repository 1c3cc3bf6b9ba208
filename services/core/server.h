// The store operations' endpoint, mounted at "/core/*": stock counts and
// occurrences, flash promotions and coupons, products, people and store
// pages for the point-of-sale terminals, the store programs and web pages.
#pragma once

#include "web/restful_component.h"

namespace zelto {

class TCoreServer : public web::TRestfulComponent {
public:
    static constexpr const char* kClassName = "TCoreServer";
    void Init(const web::IWebComponentConfig& config) override;
};

}  // namespace zelto
