#include "util/contained_path.h"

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

namespace zelto {

namespace fs = std::filesystem;

namespace {

// "/x", "\x", "C:\x" and "C:x" all name something outside the folder on the
// machines archives and uploads come from.
bool StartsOutside(std::string_view name) {
    if (name.empty()) return false;
    if (name[0] == '/' || name[0] == '\\') return true;
    char letter = static_cast<char>(name[0] | 0x20);
    return name.size() >= 2 && name[1] == ':' && letter >= 'a' && letter <= 'z';
}

// The name's plain segments joined by "/", or none when ".." climbs above
// the name's start. ".." is settled here, on the name, so that what reaches
// the file system is a plain path whose every step goes down.
std::optional<std::string> PlainSegments(std::string_view name) {
    std::string relative;
    relative.reserve(name.size());
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view segment = name.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (relative.empty()) return std::nullopt;
            size_t slash = relative.rfind('/');
            relative.erase(slash == std::string::npos ? 0 : slash);
            continue;
        }
        if (!relative.empty()) relative += '/';
        relative += segment;
    }
    return relative;
}

std::string JoinPath(const std::string& root, const std::string& relative) {
    if (relative.empty()) return root;
    std::string path;
    path.reserve(root.size() + 1 + relative.size());
    path = root;
    if (!path.empty() && path.back() != '/') path += '/';
    path += relative;
    return path;
}

FileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::kFile;
    if (S_ISDIR(mode)) return FileKind::kFolder;
    return FileKind::kOther;
}

bool IsAtOrBelow(const std::string& root, std::string_view path) {
    if (!path.starts_with(root)) return false;
    return path.size() == root.size() || root.ends_with('/') || path[root.size()] == '/';
}

enum class KernelAnswer { kInside, kOutside, kCannot };

// Failures that say where the path leads (or that the call is not to be had),
// as opposed to what the file at its end allows.
bool IsPathFailure(int error) {
    return error == ENOENT || error == ENOTDIR || error == ENOSYS || error == EPERM || error == EXDEV ||
           error == ELOOP;
}

// One system call walks the whole path beneath the folder, following links
// but refusing any step (an absolute link, a link that climbs) that would
// leave it. With `opened` the same call opens the file for reading
// (non-blocking, so a pipe cannot hold the request up) and a regular file
// stays open there.
KernelAnswer AskKernel(int root_fd, const std::string& relative, FileKind& kind, ContainedFile* opened) {
    static std::atomic<bool> unavailable{false};
    if (root_fd < 0 || unavailable.load(std::memory_order_relaxed)) return KernelAnswer::kCannot;
    open_how how{};
    how.flags = opened ? O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC : O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, root_fd, relative.empty() ? "." : relative.c_str(), &how, sizeof how);
    if (fd >= 0) {
        FileDescriptor held(static_cast<int>(fd));
        struct stat info;
        kind = ::fstat(held.get(), &info) == 0 ? KindOf(info.st_mode) : FileKind::kOther;
        if (opened && kind == FileKind::kFile) {
            opened->file = std::move(held);
            opened->info = info;
        }
        return KernelAnswer::kInside;
    }
    const int error = errno;
    if (opened && !IsPathFailure(error)) {
        // The file refused to be read (permissions, a lease, a socket): the
        // plain lookup tells whether it lies inside and is a file, which the
        // caller then reports as a file it could not open.
        KernelAnswer answer = AskKernel(root_fd, relative, kind, nullptr);
        if (answer == KernelAnswer::kInside && kind == FileKind::kFile) opened->open_error = error;
        return answer;
    }
    switch (error) {
        // Reported only after every link before the missing part resolved
        // beneath the folder: a link that leads out fails first.
        case ENOENT:
        case ENOTDIR:
            kind = FileKind::kMissing;
            return KernelAnswer::kInside;
        case ENOSYS:  // a kernel before 5.6
        case EPERM:   // a system call filter that does not know openat2
            unavailable.store(true, std::memory_order_relaxed);
            return KernelAnswer::kCannot;
        default:  // EXDEV (out of the folder), ELOOP, EACCES, ...
            return KernelAnswer::kOutside;
    }
}

// Without the kernel's help: the longest existing part of the path, resolved,
// must be the folder or lie below it; the rest are plain names that can only
// add below it. A link on the way that points at nothing is refused, because
// creating the file would follow it wherever it points.
std::optional<FileKind> CompareResolved(const std::string& root, const std::string& relative) {
    std::string existing = root;
    FileKind kind = FileKind::kFolder;
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string next = JoinPath(existing, relative.substr(start, end - start));
        start = end + 1;
        struct stat info;
        if (::lstat(next.c_str(), &info) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
            kind = FileKind::kMissing;
            break;
        }
        if (S_ISLNK(info.st_mode) && ::stat(next.c_str(), &info) != 0) return std::nullopt;
        kind = KindOf(info.st_mode);
        existing = std::move(next);
    }
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(existing.c_str(), nullptr), &std::free);
    if (!resolved || !IsAtOrBelow(root, resolved.get())) return std::nullopt;
    return kind;
}

}  // namespace

namespace {

// The name as a plain path below the folder, not yet looked up; none when it
// leads out by its text alone.
std::optional<ContainedPath> PlainPath(const std::string& root, std::string_view name, NameForm form) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    if (form == NameForm::kStoredName && StartsOutside(name)) return std::nullopt;
    std::optional<std::string> relative = PlainSegments(name);
    if (!relative) return std::nullopt;
    ContainedPath result;
    result.relative = std::move(*relative);
    result.path = JoinPath(root, result.relative);
    return result;
}

// Finds what the plain path names, opening a regular file when `opened` is
// given; false when it leads out.
bool LookUp(const std::string& root, int root_fd, ContainedPath& where, ContainedFile* opened) {
    switch (AskKernel(root_fd, where.relative, where.kind, opened)) {
        case KernelAnswer::kInside:
            return true;
        case KernelAnswer::kOutside:
            return false;
        case KernelAnswer::kCannot:
            break;
    }
    std::optional<FileKind> kind = CompareResolved(root, where.relative);
    if (!kind) return false;
    where.kind = *kind;
    if (opened && where.kind == FileKind::kFile) {
        // Checked and opened in two steps: the best a kernel without openat2 allows.
        opened->file = FileDescriptor(::open(where.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!opened->file) opened->open_error = errno;
        else if (::fstat(opened->file.get(), &opened->info) != 0) opened->open_error = errno;
    }
    return true;
}

}  // namespace

std::optional<ContainedPath> ResolveContained(const std::string& root, int root_fd, std::string_view name,
                                              NameForm form) {
    std::optional<ContainedPath> result = PlainPath(root, name, form);
    if (!result || !LookUp(root, root_fd, *result, nullptr)) return std::nullopt;
    return result;
}

std::optional<ContainedFile> OpenContained(const std::string& root, int root_fd, std::string_view name,
                                           NameForm form) {
    std::optional<ContainedPath> where = PlainPath(root, name, form);
    if (!where) return std::nullopt;
    ContainedFile result;
    result.where = std::move(*where);
    if (!LookUp(root, root_fd, result.where, &result)) return std::nullopt;
    return result;
}

ContainingFolder::ContainingFolder(const std::string& folder) : path_(fs::canonical(folder).string()) {
    if (!fs::is_directory(path_))
        throw fs::filesystem_error("not a folder", folder, std::make_error_code(std::errc::not_a_directory));
    // Without a descriptor every lookup compares resolved paths instead.
    fd_ = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

ContainingFolder::~ContainingFolder() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace zelto
