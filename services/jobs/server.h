// The employee app's endpoint, mounted at "/jobs/*": the handheld app of
// store and delivery staff logs in, reads the catalogue and records, polls
// for notifications, posts occurrences and uploads files.
#pragma once

#include "web/restful_component.h"

namespace zelto {

class TFuncionarioRestServer : public web::TRestfulComponent {
public:
    static constexpr const char* kClassName = "TFuncionarioRestServer";
    void Init(const web::IWebComponentConfig& config) override;
};

}  // namespace zelto
