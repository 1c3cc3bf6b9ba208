/*
 * Runs one context's handler. The constructor builds the context, binds it to the configuration
 * and fixes the path prefix. MatchesContext decides whether a request belongs to the context, and
 * DoStart gives the context its copy of the configuration.
 */
#include "web/context_handler.h"

#include <algorithm>

#include "web/http_glue.h"

namespace zelto::web {

TContextHandler::TContextHandler(std::string context_path)
    : context_(std::make_shared<TContext>(std::move(context_path))) {
    config_.SetContext(context_);
    // For "zelto" the prefix is "/zelto/", so "/zeltox/a" does not match; an empty path gives "/",
    // which matches every path.
    prefix_ = context_->GetContextPath().empty() ? "/" : "/" + context_->GetContextPath() + "/";
}

void TContextHandler::Handle(std::string_view, TServerContext&, Request&, Response&) {}

bool TContextHandler::NeverBlocks(std::string_view, const TServerContext&, const Request&) const { return true; }

std::string TContextHandler::ConnectorName(const TServerContext& context) { return web::ConnectorName(context); }

bool TContextHandler::MatchesContext(const TServerContext& context, std::string_view target) const {
    if (!target.starts_with(prefix_)) return false;
    if (connector_names_.empty()) return true;
    std::string name = ConnectorName(context);
    return std::find(connector_names_.begin(), connector_names_.end(), name) != connector_names_.end();
}

void TContextHandler::DoStart() {
    THandlerWrapper::DoStart();
    // The context copies the configuration only here; parameters added to Config() afterwards do
    // not reach it.
    context_->Init(config_);
}

}  // namespace zelto::web
