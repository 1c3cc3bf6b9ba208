// A component holder: creates its component when it starts (and runs the
// component's Init), frees it when it stops. A component whose Init fails
// leaves its holder stopped for the life of the server.
#pragma once

#include <memory>
#include <string>

#include "web/life_cycle.h"
#include "web/web_component.h"

namespace zelto::web {

class TWebComponentHolder : public TLifeCycle {
public:
    explicit TWebComponentHolder(TWebComponentClass component_class);
    ~TWebComponentHolder() override;

    const std::string& Name() const { return name_; }
    const TWebComponentClass& ComponentClass() const { return class_; }
    void SetContext(std::shared_ptr<IContext> context) { config_.SetContext(std::move(context)); }
    const std::shared_ptr<IContext>& GetContext() const { return config_.GetContext(); }
    TWebComponentConfig& Config() { return config_; }
    // The instance while the holder is started.
    TWebComponent* WebComponent() const { return component_.get(); }

protected:
    void DoStart() override;
    void DoStop() override;

private:
    std::string name_;
    TWebComponentClass class_;
    TWebComponentConfig config_;
    std::unique_ptr<TWebComponent> component_;
};

}  // namespace zelto::web
