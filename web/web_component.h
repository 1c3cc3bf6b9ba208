// Web components: the objects mounted in a context under path specs, one
// instance per component class serving every request of its specs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "web/context.h"
#include "web/http_types.h"

namespace zelto::web {

// Context and init parameters of one component.
class TWebComponentConfig : public TAbstractConfig {};
using IWebComponentConfig = TWebComponentConfig;

class TGenericWebComponent {
public:
    TGenericWebComponent() = default;
    TGenericWebComponent(const TGenericWebComponent&) = delete;
    TGenericWebComponent& operator=(const TGenericWebComponent&) = delete;
    virtual ~TGenericWebComponent() = default;

    // Answers one request; called on many connection threads at once, so a
    // component keeps no per-request values in its fields.
    virtual void Service(TServerContext& context, Request& request, Response& response);
    // Whether Service never blocks on the request (web/handler.h): false
    // unless the component declares it.
    virtual bool NeverBlocks(const Request& request) const;
    // Config and its context must be given, and the component not yet initialised.
    virtual void Init(const IWebComponentConfig& config);
    // Fails with "Component is not initialized." before Init.
    const IWebComponentConfig& GetWebComponentConfig() const;

    // The name of the component's class (set by its holder when it creates it).
    const std::string& ClassName() const { return class_name_; }
    void SetClassName(std::string name) { class_name_ = std::move(name); }

private:
    std::unique_ptr<TWebComponentConfig> config_;
    std::string class_name_;
};
using IWebComponent = TGenericWebComponent;

// The base every component class derives from: per-method operations, each
// answering 405 unless a class overrides it.
class TWebComponent : public TGenericWebComponent {
public:
    // Appends the cross-origin headers, then calls the operation of the
    // request's method; any other method calls none.
    void Service(TServerContext& context, Request& request, Response& response) override;

    virtual void DoDelete(Request& request, Response& response);
    virtual void DoGet(Request& request, Response& response);
    virtual void DoHead(Request& request, Response& response);
    virtual void DoOptions(Request& request, Response& response);
    virtual void DoPost(Request& request, Response& response);
    virtual void DoPut(Request& request, Response& response);
    virtual void DoTrace(Request& request, Response& response);
    virtual void DoPatch(Request& request, Response& response);
};

// A component class as a value: its name, its identity and how to make one.
// Every component class declares `static constexpr const char* kClassName`.
struct TWebComponentClass {
    std::string name;
    std::type_index type;
    std::unique_ptr<TWebComponent> (*create)();

    bool operator==(const TWebComponentClass& other) const { return type == other.type; }
};

template <class T>
TWebComponentClass ComponentClass() {
    return TWebComponentClass{T::kClassName, std::type_index(typeid(T)),
                              []() -> std::unique_ptr<TWebComponent> { return std::make_unique<T>(); }};
}

}  // namespace zelto::web
