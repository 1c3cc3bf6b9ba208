#include "web/http/file_serving.h"

#include <fcntl.h>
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

}  // namespace

std::optional<fs::path> ResolveUnderRoot(const fs::path& root, std::string_view relative_path) {
    if (relative_path.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path result = root;
    size_t start = 0;
    while (start <= relative_path.size()) {
        size_t end = relative_path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = relative_path.size();
        std::string_view segment = relative_path.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") return std::nullopt;
        result /= fs::path(std::string(segment));
    }
    // Symbolic links inside the root may point anywhere: compare the resolved paths.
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
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) throw std::system_error(errno, std::generic_category(), "cannot read " + file.string());
    if (!S_ISREG(info.st_mode)) throw std::system_error(EISDIR, std::generic_category(), "not a file: " + file.string());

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
    response.set_content_disposition("attachment; filename=\"" + file.filename().string() + "\";");
    response.WriteHeaderAndFile(fd.get(), static_cast<uint64_t>(info.st_size));
}

}  // namespace zelto::http
