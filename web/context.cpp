/*
 * Holds a context's name and configuration. Init parameters are a list searched in insertion
 * order. TAbstractConfig::Add refuses duplicate keys, and a configuration takes its context only
 * once. TContext validates its name when constructed and takes its own copy of the parameters in
 * Init; before Init its parameter lookups return empty results.
 */
#include "web/context.h"

#include <unistd.h>

#include <cstdio>

#include "web/web_exception.h"

namespace zelto::web {

bool TInitParameters::Contains(std::string_view key) const {
    // Linear scan in insertion order; Get likewise returns the first match.
    for (const auto& [k, v] : items_)
        if (k == key) return true;
    return false;
}

// Accepts duplicates; TAbstractConfig::Add is where they are refused.
void TInitParameters::Add(std::string key, std::string value) { items_.emplace_back(std::move(key), std::move(value)); }

std::string TInitParameters::Get(std::string_view key) const {
    for (const auto& [k, v] : items_)
        if (k == key) return v;
    return {};
}

std::vector<std::string> TInitParameters::Names() const {
    std::vector<std::string> names;
    names.reserve(items_.size());
    for (const auto& item : items_) names.push_back(item.first);
    return names;
}

void TAbstractConfig::Add(const std::string& key, const std::string& value) {
    if (params_.Contains(key)) throw EWebComponentException("Duplicate key " + key + " in configuration");
    params_.Add(key, value);
}

void TAbstractConfig::SetContext(std::shared_ptr<IContext> context) {
    if (!context) throw EWebComponentException("Context must be given");
    if (context_) throw EWebComponentException("Context is already set");
    context_ = std::move(context);
}

TContextConfig::TContextConfig(const TAbstractConfig& config) {
    // Only the parameters are copied; the new configuration has no context set.
    for (const auto& [k, v] : config.Params().Items()) params_.Add(k, v);
}

namespace {

// Taken as unsigned char, so bytes of 0x80 and above, as in UTF-8 names, are refused along with
// "/" and space.
bool IsContextNameChar(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!': case '$': case '%': case '&': case '\'': case '(': case ')': case '*':
        case '+': case ',': case '-': case '.': case ':': case ';': case '=': case '@':
        case '_': case '~':
            return true;
        default:
            return false;
    }
}

}  // namespace

void TContext::ValidateContextName(std::string_view name) {
    for (unsigned char c : name)
        if (!IsContextNameChar(c))
            throw EWebComponentException("Invalid context name \"" + std::string(name) + "\"");
}

TContext::TContext(std::string context_path) : context_path_(std::move(context_path)) {
    ValidateContextName(context_path_);
}

// Each call replaces any copy taken before.
void TContext::Init(const IContextConfig& config) {
    // A copy of the parameters only: the copy must not hold this context (a cycle).
    config_ = std::make_shared<TContextConfig>(static_cast<const TAbstractConfig&>(config));
}

std::string TContext::GetInitParameter(std::string_view key) const {
    return config_ ? config_->GetInitParameter(key) : std::string();
}

std::vector<std::string> TContext::GetInitParameterNames() const {
    return config_ ? config_->GetInitParameterNames() : std::vector<std::string>();
}

void TContext::Log(std::string_view message) const {
    // Printed only when standard output is a terminal; %.*s with the size prints the view, which
    // need not end in a NUL.
    if (isatty(STDOUT_FILENO) == 1) std::printf("%.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace zelto::web
