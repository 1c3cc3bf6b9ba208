#include "web/http/file_serving.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <system_error>

#include "web/http/http_date.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto::http {

namespace fs = std::filesystem;

namespace {

// True when `path` is `root` or lies below it (both lexically normal, absolute).
bool IsWithin(const fs::path& root, const fs::path& path) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty() && std::next(r) == root.end()) break;  // trailing separator of the root
        if (p == path.end() || *r != *p) return false;
    }
    return true;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

enum class Containment { kInside, kOutside, kUnknown };

// Asks the kernel to resolve `relative` beneath `root` (symbolic links
// followed, but never out of it); one path walk instead of one call per
// component. kUnknown where the kernel has no openat2.
Containment ResolvesBeneath(const fs::path& root, const std::string& relative) {
    int root_fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0) return Containment::kOutside;  // no root folder: nothing lies in it
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, root_fd, relative.c_str(), &how, sizeof how);
    int error = errno;
    ::close(root_fd);
    if (fd >= 0) {
        ::close(static_cast<int>(fd));
        return Containment::kInside;
    }
    // A missing file (or folder on the way) is reported only after every link
    // before it resolved beneath the root; a link leading out fails first.
    if (error == ENOENT || error == ENOTDIR) return Containment::kInside;
    if (error == ENOSYS || error == EPERM) return Containment::kUnknown;
    return Containment::kOutside;  // EXDEV (out of the root), ELOOP, EACCES, ...
}

}  // namespace

std::optional<fs::path> ResolveUnderRoot(const fs::path& root, std::string_view relative_path) {
    if (relative_path.find('\0') != std::string_view::npos) return std::nullopt;
    std::string relative;  // the segments joined by "/", without "." and empty ones
    size_t start = 0;
    while (start <= relative_path.size()) {
        size_t end = relative_path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = relative_path.size();
        std::string_view segment = relative_path.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") return std::nullopt;
        if (!relative.empty()) relative.push_back('/');
        relative.append(segment);
    }
    switch (ResolvesBeneath(root, relative.empty() ? std::string(".") : relative)) {
        case Containment::kInside:
            return relative.empty() ? root : root / relative;
        case Containment::kOutside:
            return std::nullopt;
        case Containment::kUnknown:
            break;
    }
    // Without the kernel's help: compare the resolved paths.
    fs::path result = relative.empty() ? root : root / relative;
    std::error_code error;
    fs::path resolved_root = fs::weakly_canonical(root, error);
    if (error) return std::nullopt;
    fs::path resolved = fs::weakly_canonical(result, error);
    if (error) return std::nullopt;
    if (!IsWithin(resolved_root, resolved)) return std::nullopt;
    return result;
}

void ServeFile(Request& request, Response& response, const fs::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
    ServeOpenFile(request, response, fd.get(), file.filename().native());
}

void ServeOpenFile(Request& request, Response& response, int fd, std::string_view file_name) {
    struct stat info;
    if (::fstat(fd, &info) != 0) throw std::system_error(errno, std::generic_category(), "cannot read " + std::string(file_name));
    if (!S_ISREG(info.st_mode)) throw std::system_error(EISDIR, std::generic_category(), "not a file: " + std::string(file_name));

    std::string_view since_text = request.header("If-Modified-Since");
    if (!since_text.empty()) {
        std::optional<std::time_t> since = ParseHttpDate(since_text);
        // Dates on the wire have whole seconds; the file's time has a fraction.
        double file_time = static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9;
        if (since && std::abs(file_time - static_cast<double>(*since)) < 2.0) {
            response.set_status(304);
            return;
        }
    }
    response.set_last_modified(info.st_mtim.tv_sec);
    std::string disposition = "attachment; filename=\"";
    disposition.append(file_name);
    disposition.append("\";");
    response.set_content_disposition(std::move(disposition));
    response.WriteHeaderAndFile(fd, static_cast<uint64_t>(info.st_size));
}

}  // namespace zelto::http
