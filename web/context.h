// A web context (its name, the first path segment of every request it owns)
// and the configuration objects that carry it to its components.
//
// No operation of the service sets an init parameter: configurations exist so
// that every component's Init receives its context and the context's path.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto::web {

class TContext;
using IContext = TContext;

// Init parameters (name -> value), in the order added.
class TInitParameters {
public:
    bool Contains(std::string_view key) const;
    void Add(std::string key, std::string value);
    std::string Get(std::string_view key) const;  // empty for an unknown key
    std::vector<std::string> Names() const;
    const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

class TAbstractConfig {
public:
    virtual ~TAbstractConfig() = default;

    // Fails with "Duplicate key %s in configuration" for a key already present.
    void Add(const std::string& key, const std::string& value);
    std::string GetInitParameter(std::string_view key) const { return params_.Get(key); }
    std::vector<std::string> GetInitParameterNames() const { return params_.Names(); }
    const TInitParameters& Params() const { return params_; }

    // The context is set once, and must be given.
    void SetContext(std::shared_ptr<IContext> context);
    const std::shared_ptr<IContext>& GetContext() const { return context_; }

protected:
    TInitParameters params_;
    std::shared_ptr<IContext> context_;
};

class TContextConfig : public TAbstractConfig {
public:
    TContextConfig() = default;
    // A configuration holding a copy of every parameter of config.
    explicit TContextConfig(const TAbstractConfig& config);
};
using IContextConfig = TContextConfig;

class TContext {
public:
    // Fails with EWebComponentException "Invalid context name "%s"" unless
    // every character is a letter, a digit or one of ! $ % & ' ( ) * + , - . : ; = @ _ ~
    // (slashes and backslashes included in the refusal). An empty name is valid.
    explicit TContext(std::string context_path);

    void Init(const IContextConfig& config);
    const std::shared_ptr<IContextConfig>& GetContextConfig() const { return config_; }
    const std::string& GetContextPath() const { return context_path_; }
    std::string GetInitParameter(std::string_view key) const;
    std::vector<std::string> GetInitParameterNames() const;
    // A line on standard output for a program run in a terminal; a service has none.
    void Log(std::string_view message) const;

    static void ValidateContextName(std::string_view name);

private:
    std::string context_path_;
    std::shared_ptr<IContextConfig> config_;
};

}  // namespace zelto::web
