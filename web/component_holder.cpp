/*
 * Owns one component instance per start: DoStart creates it from the class and runs its Init,
 * DoStop destroys it, and the destructor stops the holder.
 */
#include "web/component_holder.h"

#include "web/web_exception.h"

namespace zelto::web {

// name_ is declared before class_, so it copies the class name before the class is moved.
TWebComponentHolder::TWebComponentHolder(TWebComponentClass component_class)
    : name_(component_class.name), class_(std::move(component_class)) {}

TWebComponentHolder::~TWebComponentHolder() { Stop(); }

void TWebComponentHolder::DoStart() {
    CheckNotStarted();
    if (!config_.GetContext()) throw EWebComponentException("Context is not assigned");
    std::unique_ptr<TWebComponent> instance = class_.create();
    instance->SetClassName(name_);
    instance->Init(config_);  // a failure frees the instance and leaves the holder stopped
    component_ = std::move(instance);
}

void TWebComponentHolder::DoStop() {
    try {
        component_.reset();
    } catch (...) {
    }
}

}  // namespace zelto::web
