// Whether a name that came from outside (a request path, an archive entry, an
// uploaded file's name) stays inside a folder: the one routine the static
// files, uploads and unzipping share, so that all three answer alike.
//
// The rule: either "/" or "\" separates segments; empty and "." segments are
// dropped; ".." drops the segment before it and is refused when nothing is
// left to drop (it would climb above the folder). The plain path that remains
// is then resolved beneath the folder by the kernel (openat2 with
// RESOLVE_BENEATH): links are followed, but a link that leads out of the
// folder, or has an absolute target, is refused. Where the kernel cannot do
// that (too old, or the call is filtered) the longest existing part of the
// path is resolved and compared with the folder instead; that comparison lets
// an absolute link back into the folder pass and refuses any link that points
// at nothing. A NUL byte anywhere refuses the name. The file need not exist:
// unzipping and uploads ask before they create it.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "util/file_descriptor.h"

namespace zelto {

// What a name's start means.
enum class NameForm {
    // A request path below a web root: a leading "/" or "\" starts at the root.
    kRequestPath,
    // An archive entry or an uploaded file's name: a name that starts with "/"
    // or "\" or a drive letter ("C:") points elsewhere on the machine, so it is
    // refused rather than planted below the folder.
    kStoredName,
};

enum class FileKind { kMissing, kFile, kFolder, kOther };

struct ContainedPath {
    std::string relative;  // the plain segments joined by "/"; empty for the folder itself
    std::string path;      // the folder's path, "/", relative (the folder's path alone when relative is empty)
    FileKind kind = FileKind::kMissing;
};

// The path below `root` that `name` gives, or none when it leads out. `root`
// is a canonical folder path; `root_fd` an O_PATH descriptor on it, or -1 to
// compare resolved paths instead of asking the kernel.
std::optional<ContainedPath> ResolveContained(const std::string& root, int root_fd, std::string_view name,
                                              NameForm form);

// A name resolved beneath a folder and, when it names a regular file, opened
// for reading by the same system call: the descriptor is the very file the
// containment check looked at, so nothing can swap it in between, and the
// file costs one open.
struct ContainedFile {
    ContainedPath where;
    FileDescriptor file;  // open for reading when where.kind is kFile and it could be read
    struct stat info {};  // of the open file
    int open_error = 0;   // errno of the failed open of an existing file that could not be read
};

// The same lookup as ResolveContained, opening what it finds.
std::optional<ContainedFile> OpenContained(const std::string& root, int root_fd, std::string_view name,
                                           NameForm form);

// A folder opened once for many lookups: static files look up one path per
// request, and a held descriptor makes each lookup a single system call.
class ContainingFolder {
public:
    // Resolves `folder` to its canonical path and opens it. Throws
    // std::filesystem::filesystem_error when it is missing or not a folder.
    explicit ContainingFolder(const std::string& folder);
    ~ContainingFolder();
    ContainingFolder(const ContainingFolder&) = delete;
    ContainingFolder& operator=(const ContainingFolder&) = delete;

    const std::string& Path() const { return path_; }
    int Descriptor() const { return fd_; }

    std::optional<ContainedPath> Resolve(std::string_view name, NameForm form) const {
        return ResolveContained(path_, fd_, name, form);
    }
    std::optional<ContainedFile> Open(std::string_view name, NameForm form) const {
        return OpenContained(path_, fd_, name, form);
    }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace zelto
