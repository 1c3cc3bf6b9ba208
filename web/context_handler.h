// The handler of one web context: owns the context and its configuration,
// wraps the handler that answers the context's requests, and decides by the
// first path segment whether a request is the context's.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "web/context.h"
#include "web/handler.h"

namespace zelto::web {

class TContextHandler : public THandlerWrapper {
public:
    explicit TContextHandler(std::string context_path);

    const std::string& GetContextPath() const { return context_->GetContextPath(); }
    const std::shared_ptr<IContext>& GetCurrentContext() const { return context_; }
    TContextConfig& Config() { return config_; }

    // Nothing here; the context class of the service overrides it.
    void Handle(std::string_view target, TServerContext& context, Request& request, Response& response) override;
    bool NeverBlocks(std::string_view target, const TServerContext& context, const Request& request) const override;

    // The connection's local binding address + ":" + its port.
    static std::string ConnectorName(const TServerContext& context);
    // "/" + context path + "/" begins the target (any "/" path for an empty
    // context path); "/zelto" alone is not the context's. A non-empty list of
    // connector names must also hold the connector's name.
    bool MatchesContext(const TServerContext& context, std::string_view target) const;

protected:
    void DoStart() override;

    std::shared_ptr<IContext> context_;
    TContextConfig config_;
    std::vector<std::string> connector_names_;
    std::string prefix_;  // "/" + context path + "/", or "/" for an empty context path
};

}  // namespace zelto::web
