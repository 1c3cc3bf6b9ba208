// The handler that dispatches a context's requests to its components by path:
// it keeps the holders, their mappings and the path map.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "web/component_holder.h"
#include "web/handler.h"
#include "web/path_map.h"

namespace zelto::web {

// The specs under which one component is mounted.
struct TWebComponentMapping {
    std::string FWebComponentName;
    std::vector<std::string> FPathSpecs;
};

class TWebComponentHandler : public TAbstractHandler {
public:
    explicit TWebComponentHandler(std::string context_path) : context_path_(std::move(context_path)) {}

    // Mounts a holder under one more spec, keeping it among the holders.
    // Every check runs before anything changes, so a failure leaves the
    // handler as it was.
    void AddWithMapping(const std::shared_ptr<TWebComponentHolder>& holder, const std::string& spec);
    std::shared_ptr<TWebComponentHolder> FindHolder(const TWebComponentClass& component_class) const;
    std::shared_ptr<TWebComponentHolder> CreateHolder(const TWebComponentClass& component_class) const;

    // Picks the component by the path within the context and lets it answer;
    // leaves the response unanswered when no started component matches.
    void Handle(std::string_view target, TServerContext& context, Request& request, Response& response) override;
    // No component for the path (the context list's 404 page follows), or
    // one that declares it never blocks on the request.
    bool NeverBlocks(std::string_view target, const TServerContext& context, const Request& request) const override;

    const TPathMap& PathMap() const { return path_map_; }
    const std::vector<TWebComponentMapping>& Mappings() const { return mappings_; }
    const std::string& ContextPath() const { return context_path_; }
    // The target without "/" + context path (the whole target for an empty one).
    std::string_view StripContextPath(std::string_view target) const;

protected:
    void DoStart() override;
    void DoStop() override;

private:
    void InvokeService(TWebComponentHolder& holder, TServerContext& context, Request& request, Response& response);

    std::string context_path_;
    std::shared_ptr<IContext> web_component_context_;
    TPathMap path_map_;
    std::vector<std::shared_ptr<TWebComponentHolder>> holders_;  // in the order added
    std::vector<TWebComponentMapping> mappings_;
};

}  // namespace zelto::web
