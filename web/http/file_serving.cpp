#include "web/http/file_serving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <system_error>

#include "util/contained_path.h"
#include "util/file_descriptor.h"
#include "web/http/http_date.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto::http {

namespace fs = std::filesystem;

namespace {

// The name as the value of a quoted parameter: '"' and '\' behind a
// backslash, so that the name ends where its quotes do; a control character
// other than TAB, which a quoted text cannot hold, as "_". Other bytes, those
// of a UTF-8 name too, go as they are.
void AppendQuotedName(std::string& out, std::string_view name) {
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
            out.push_back('_');
        } else {
            out.push_back(c);
        }
    }
}

}  // namespace

std::optional<fs::path> ResolveUnderRoot(const fs::path& root, std::string_view relative_path) {
    std::optional<ContainingFolder> folder;
    try {
        folder.emplace(root.string());
    } catch (const fs::filesystem_error&) {
        return std::nullopt;  // no root folder: nothing lies in it
    }
    std::optional<ContainedPath> found = ResolveUnderRoot(folder->Path(), folder->Descriptor(), relative_path);
    if (!found) return std::nullopt;
    return found->relative.empty() ? root : root / found->relative;
}

std::optional<ContainedPath> ResolveUnderRoot(const std::string& root, int root_fd, std::string_view relative_path) {
    return ResolveContained(root, root_fd, relative_path, NameForm::kRequestPath);
}

std::optional<ContainedFile> OpenUnderRoot(const std::string& root, int root_fd, std::string_view relative_path) {
    return OpenContained(root, root_fd, relative_path, NameForm::kRequestPath);
}

void ServeFile(Request& request, Response& response, const fs::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
    ServeOpenFile(request, response, fd.get(), file.filename().native());
}

void ServeOpenFile(Request& request, Response& response, int fd, std::string_view file_name) {
    struct stat info;
    if (::fstat(fd, &info) != 0) throw std::system_error(errno, std::generic_category(), "cannot read " + std::string(file_name));
    ServeOpenFile(request, response, fd, file_name, info);
}

void ServeOpenFile(Request& request, Response& response, int fd, std::string_view file_name, const struct stat& info) {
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
    AppendQuotedName(disposition, file_name);
    disposition.append("\";");
    response.set_content_disposition(std::move(disposition));
    response.WriteHeaderAndFile(fd, static_cast<uint64_t>(info.st_size));
}

}  // namespace zelto::http
