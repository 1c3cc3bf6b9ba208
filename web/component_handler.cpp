/*
 * Routes a context's requests to its components. AddWithMapping checks a holder and a path spec,
 * then registers the spec in the path map and the name-keyed mappings. Handle and NeverBlocks find
 * the holder by the path left after StripContextPath. InvokeService runs the component and turns
 * any exception into a 500 failure page. All holders share the context of the first one added, and
 * they start and stop with the handler in the order added.
 */
#include "web/component_handler.h"

#include <algorithm>

#include "web/error_pages.h"
#include "web/http_glue.h"
#include "web/web_exception.h"

namespace zelto::web {

void TWebComponentHandler::AddWithMapping(const std::shared_ptr<TWebComponentHolder>& holder, const std::string& spec) {
    path_map_.CheckExists(spec);
    if (!holder->GetContext()) throw EWebComponentException("Context is not assigned");
    if (web_component_context_ && web_component_context_ != holder->GetContext())
        throw EWebComponentException("Web Components must belong to the same context");
    // A holder already present may take further specs; only a new holder is checked for a name
    // clash, because mappings are found by name below.
    bool known = std::find(holders_.begin(), holders_.end(), holder) != holders_.end();
    if (!known) {
        for (const auto& h : holders_)
            if (h->Name() == holder->Name())
                throw EWebComponentException("The Web Component \"" + holder->Name() +
                                             "\" can not be added because class \"" + h->ComponentClass().name +
                                             "\" is already registered with the same name");
    }
    if (TPathMap::GetSpecType(spec) == TSpecType::stUnknown)
        throw EWebComponentException("Invalid mapping \"" + spec + "\" for Web Component \"" + holder->Name() + "\"");

    // Reached only when every check passed; the first holder fixes the context that every later
    // one must match.
    if (!web_component_context_) web_component_context_ = holder->GetContext();
    if (!known) holders_.push_back(holder);
    auto mapping = std::find_if(mappings_.begin(), mappings_.end(),
                                [&](const TWebComponentMapping& m) { return m.FWebComponentName == holder->Name(); });
    // One mapping per component name: its first spec creates the entry, and later specs are
    // appended to it.
    if (mapping == mappings_.end()) mapping = mappings_.insert(mappings_.end(), TWebComponentMapping{holder->Name(), {}});
    mapping->FPathSpecs.push_back(spec);
    path_map_.AddPathSpec(spec, holder.get());
    // DoStart ran before this holder was added, so a running handler starts it here.
    if (IsStarted() && !holder->IsStarted()) holder->Start();
}

std::shared_ptr<TWebComponentHolder> TWebComponentHandler::FindHolder(const TWebComponentClass& component_class) const {
    for (const auto& h : holders_)
        if (h->ComponentClass() == component_class) return h;
    return nullptr;
}

std::shared_ptr<TWebComponentHolder> TWebComponentHandler::CreateHolder(
    const TWebComponentClass& component_class) const {
    return std::make_shared<TWebComponentHolder>(component_class);
}

std::string_view TWebComponentHandler::StripContextPath(std::string_view target) const {
    if (context_path_.empty()) return target;
    // Cuts "/" plus the context path: for "zelto" and "/zelto/api/x", cut is 6 and the result is
    // "/api/x". The min makes a target shorter than the prefix yield an empty view instead of
    // out_of_range.
    size_t cut = std::min(target.size(), 1 + context_path_.size());
    return target.substr(cut);
}

void TWebComponentHandler::Handle(std::string_view target, TServerContext& context, Request& request,
                                  Response& response) {
    TWebComponentHolder* holder = path_map_.FindMatchingHolder(StripContextPath(target));
    if (!holder) return;  // not answered: the context list answers 404
    // Set before the call so a component that sets no status answers 200; InvokeService replaces
    // it with 500 on failure.
    SetResponseStatus(response, 200);
    InvokeService(*holder, context, request, response);
}

bool TWebComponentHandler::NeverBlocks(std::string_view target, const TServerContext&, const Request& request) const {
    TWebComponentHolder* holder = path_map_.FindMatchingHolder(StripContextPath(target));
    if (!holder) return true;
    const TWebComponent* component = holder->WebComponent();
    // A holder that is not started has no instance and counts as possibly blocking.
    return component && component->NeverBlocks(request);
}

void TWebComponentHandler::InvokeService(TWebComponentHolder& holder, TServerContext& context, Request& request,
                                         Response& response) {
    TWebComponent* component = holder.WebComponent();
    try {
        component->Service(context, request, response);
    } catch (const std::exception& e) {
        // Any exception from Service becomes the failure page naming the holder, the exception
        // class and its message, with status 500; nothing propagates to the connector.
        SetResponseContentText(response, ComponentFailurePage(holder.Name(), ExceptionClassName(e), e.what()));
        SetResponseStatus(response, 500);
    } catch (...) {
        SetResponseContentText(response, ComponentFailurePage(holder.Name(), UnknownExceptionClassName(), ""));
        SetResponseStatus(response, 500);
    }
}

void TWebComponentHandler::DoStart() {
    // An exception from one holder ends the loop, leaving the holders after it unstarted.
    for (const auto& h : holders_) h->Start();
}

void TWebComponentHandler::DoStop() {
    for (const auto& h : holders_) h->Stop();
}

}  // namespace zelto::web
