#include "web/default_web_component.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "util/program_folder.h"
#include "web/http_glue.h"
#include "web/web_exception.h"

namespace zelto::web {

namespace fs = std::filesystem;

void TDefaultWebComponent::Init(const IWebComponentConfig& config) {
    TWebComponent::Init(config);
    context_path_ = config.GetContext()->GetContextPath();
    static_resource_path_ = "webapps/" + (context_path_.empty() ? std::string("ROOT") : context_path_);
    std::string folder = GetProgramFolder() + static_resource_path_;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw EWebComponentException("Static resource path not found (" + folder + ")");
    root_ = fs::canonical(folder, ec).string();
    if (ec) throw EWebComponentException("Static resource path not found (" + folder + ")");
    root_fd_ = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

TDefaultWebComponent::~TDefaultWebComponent() {
    if (root_fd_ >= 0) ::close(root_fd_);
}

namespace {

// The kernel resolves the path below the root folder and refuses any step
// (a "..", an absolute link, a link that climbs) that would leave it: one
// system call instead of a walk over every folder of the path.
// -1: the kernel cannot do it (too old, or the call is filtered).
int BeneathRoot(int root_fd, const std::string& relative) {
    static std::atomic<bool> unavailable{false};
    if (root_fd < 0 || unavailable.load(std::memory_order_relaxed)) return -1;
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, root_fd, relative.c_str() + 1, &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno == ENOSYS || errno == EPERM) {
        unavailable.store(true, std::memory_order_relaxed);
        return -1;
    }
    return -2;  // missing, or outside the root
}

}  // namespace

std::optional<std::string> TDefaultWebComponent::ResolveFile(const std::string& root, int root_fd,
                                                             std::string_view relative_path) {
    // Both kinds of slash separate folders; ".." may not climb above the root.
    std::string relative;
    relative.reserve(relative_path.size());
    int depth = 0;
    size_t i = 0;
    while (i <= relative_path.size()) {
        size_t next = relative_path.find_first_of("/\\", i);
        if (next == std::string_view::npos) next = relative_path.size();
        std::string_view segment = relative_path.substr(i, next - i);
        i = next + 1;
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (--depth < 0) return std::nullopt;
            relative.erase(relative.rfind('/'));
            continue;
        }
        if (segment.find('\0') != std::string_view::npos) return std::nullopt;
        ++depth;
        relative += '/';
        relative += segment;
    }
    if (relative.empty()) return std::nullopt;  // the root folder itself
    std::string file = root + relative;
    struct stat st;
    int fd = BeneathRoot(root_fd, relative);
    if (fd == -2) return std::nullopt;
    if (fd >= 0) {
        bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
        if (!regular) return std::nullopt;
        return file;
    }
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // A link inside the folder must not lead out of it.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(file.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    std::string_view resolved(real.get());
    if (resolved.size() <= root.size() || !resolved.starts_with(root) || resolved[root.size()] != '/')
        return std::nullopt;
    return file;
}

void TDefaultWebComponent::Service(TServerContext& context, Request& request, Response& response) {
    std::string_view path = RequestPath(request);
    path.remove_prefix(std::min(path.size(), 1 + context_path_.size()));
    std::optional<std::string> file = ResolveFile(root_, root_fd_, path);
    if (!file) {
        SetResponseStatus(response, 404);
        SetResponseContentText(response, std::string());
        return;
    }
    SetResponseStatus(response, 200);
    std::string media_type = MediaTypeOfFile(*file);
    SetResponseContentType(response, media_type);
    if (media_type == "text/html") SetResponseContentFile(response, *file);
    else ServeFileNow(context, request, response, *file);
}

}  // namespace zelto::web
