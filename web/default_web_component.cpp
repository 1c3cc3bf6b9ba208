/*
 * Serves static files for one context. Init resolves "webapps/" plus the context path
 * ("webapps/ROOT" for an empty one) under the program folder and holds that folder open. Service
 * strips the context prefix and opens the file beneath the folder in one call. It answers 404,
 * throws when a found file cannot be opened, or sends the file.
 */
#include "web/default_web_component.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "util/program_folder.h"
#include "web/http/file_serving.h"
#include "web/http_glue.h"
#include "web/web_exception.h"

namespace zelto::web {

void TDefaultWebComponent::Init(const IWebComponentConfig& config) {
    TWebComponent::Init(config);
    context_path_ = config.GetContext()->GetContextPath();
    static_resource_path_ = "webapps/" + (context_path_.empty() ? std::string("ROOT") : context_path_);
    std::string folder = GetProgramFolder() + static_resource_path_;
    try {
        // A missing folder raises filesystem_error, rethrown as the framework's exception so that
        // Init fails and the holder stays stopped.
        root_.emplace(folder);
    } catch (const std::filesystem::filesystem_error&) {
        throw EWebComponentException("Static resource path not found (" + folder + ")");
    }
}

std::optional<std::string> TDefaultWebComponent::ResolveFile(const std::string& root, int root_fd,
                                                             std::string_view relative_path) {
    std::optional<ContainedPath> found = http::ResolveUnderRoot(root, root_fd, relative_path);
    // Anything other than a regular file, a folder included, counts as not found.
    if (!found || found->kind != FileKind::kFile) return std::nullopt;
    return std::move(found->path);
}

void TDefaultWebComponent::Service(TServerContext& context, Request& request, Response& response) {
    std::string_view path = RequestPath(request);
    // For context "zelto", "/zelto/css/a.css" loses 6 characters and "/css/a.css" is looked up
    // beneath the root.
    path.remove_prefix(std::min(path.size(), 1 + context_path_.size()));
    // Looked up and opened by one call beneath the root held open: what is
    // sent is the file the containment check resolved.
    std::optional<ContainedFile> found =
        root_ ? http::OpenUnderRoot(root_->Path(), root_->Descriptor(), path) : std::nullopt;
    if (!found || found->where.kind != FileKind::kFile) {
        SetResponseStatus(response, 404);
        SetResponseContentText(response, std::string());
        return;
    }
    const std::string& file = found->where.path;
    if (!found->file)
        throw std::system_error(found->open_error, std::generic_category(), "cannot open " + file);
    SetResponseStatus(response, 200);
    std::string media_type = MediaTypeOfFile(file);
    SetResponseContentType(response, media_type);
    if (media_type == "text/html") {
        SetResponseContentFile(response, std::move(found->file));
    } else {
        std::string_view name = file;
        // With no "/", rfind gives npos, and npos + 1 wraps to 0, keeping the whole name.
        name.remove_prefix(name.rfind('/') + 1);
        ServeFileNow(context, request, response, found->file.get(), name, found->info);
    }
}

}  // namespace zelto::web
