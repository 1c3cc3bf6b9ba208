/*
 * Supplies the default behaviour of web components: Init keeps a private copy of the config, and
 * TWebComponent's Service routes each request to its per-method operation, whose defaults answer
 * 405.
 */
#include "web/web_component.h"

#include "web/cross_origin.h"
#include "web/http_glue.h"
#include "web/web_exception.h"

namespace zelto::web {

// Blocking is assumed unless a derived class overrides this.
bool TGenericWebComponent::NeverBlocks(const Request&) const { return false; }

// The generic component writes no answer; derived classes supply it.
void TGenericWebComponent::Service(TServerContext&, Request&, Response&) {}

void TGenericWebComponent::Init(const IWebComponentConfig& config) {
    if (!config.GetContext()) throw EWebComponentException("Context must be given");
    if (config_) throw EWebComponentException("Component is initialized already");
    // Copying the context and every parameter lets the caller's config go away after Init.
    auto copy = std::make_unique<TWebComponentConfig>();
    copy->SetContext(config.GetContext());
    for (const auto& [k, v] : config.Params().Items()) copy->Add(k, v);
    config_ = std::move(copy);
}

const IWebComponentConfig& TGenericWebComponent::GetWebComponentConfig() const {
    if (!config_) throw EWebComponentException("Component is not initialized.");
    return *config_;
}

void TWebComponent::Service(TServerContext&, Request& request, Response& response) {
    AppendCrossOriginHeaders(response);
    std::string_view m = RequestMethod(request);
    // Method names are compared exactly, with case; an unlisted method leaves the response with
    // only the cross-origin headers.
    if (m == "GET") DoGet(request, response);
    else if (m == "POST") DoPost(request, response);
    else if (m == "HEAD") DoHead(request, response);
    else if (m == "DELETE") DoDelete(request, response);
    else if (m == "PUT") DoPut(request, response);
    else if (m == "TRACE") DoTrace(request, response);
    else if (m == "OPTIONS") DoOptions(request, response);
    else if (m == "PATCH") DoPatch(request, response);
}

// Only the status is set; no body is written.
void TWebComponent::DoDelete(Request&, Response& response) { SetResponseStatus(response, 405); }
void TWebComponent::DoGet(Request&, Response& response) { SetResponseStatus(response, 405); }
void TWebComponent::DoHead(Request&, Response& response) { SetResponseStatus(response, 405); }
void TWebComponent::DoOptions(Request&, Response& response) { SetResponseStatus(response, 405); }
void TWebComponent::DoPost(Request&, Response& response) { SetResponseStatus(response, 405); }
void TWebComponent::DoPut(Request&, Response& response) { SetResponseStatus(response, 405); }
void TWebComponent::DoTrace(Request&, Response& response) { SetResponseStatus(response, 405); }
void TWebComponent::DoPatch(Request&, Response& response) { SetResponseStatus(response, 405); }

}  // namespace zelto::web
