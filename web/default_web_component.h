// The static-file component: answers every path of its context that no
// endpoint takes with the file of that name under "webapps/" + context path
// in the program folder. Nothing outside that folder is ever served.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/contained_path.h"
#include "web/web_component.h"

namespace zelto::web {

class TDefaultWebComponent : public TWebComponent {
public:
    static constexpr const char* kClassName = "TDefaultWebComponent";

    // Fails with "Static resource path not found (%s)" when the folder is missing.
    void Init(const IWebComponentConfig& config) override;
    // 404 without a body for a missing file (a folder is not a file); ".html"
    // files go out after the handler chain, with the context's headers; every
    // other file at once through the file-serving routine.
    void Service(TServerContext& context, Request& request, Response& response) override;
    // It opens a file beneath the root and hands it on by its descriptor.
    bool NeverBlocks(const Request&) const override { return true; }

    const std::string& ContextPath() const { return context_path_; }
    const std::string& StaticResourcePath() const { return static_resource_path_; }

    // The file under root (a canonical folder, root_fd open on it or -1) that
    // a request path names, or none when it is missing, is not a regular
    // file, or lies outside root by the containment rule of
    // util/contained_path.h (".." above the root, links that lead out).
    static std::optional<std::string> ResolveFile(const std::string& root, int root_fd, std::string_view relative_path);

private:
    std::string context_path_;
    std::string static_resource_path_;      // "webapps/zelto"
    std::optional<ContainingFolder> root_;  // held open: one system call per lookup
};

}  // namespace zelto::web
