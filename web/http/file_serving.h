// Static files: the file-serving routine and the containment check that keeps
// requests inside the web root.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/contained_path.h"

namespace zelto::http {

class Request;
class Response;

// Resolves a request's decoded relative path ("/public/img/1.jpg") under `root`
// by the containment rule of util/contained_path.h: ".." may move within the
// root but never above it, and links may not lead out. A name that leaves, a
// NUL byte, or a missing root gives nullopt, and the caller answers 404. The
// file need not exist; "/" alone gives the root.
std::optional<std::filesystem::path> ResolveUnderRoot(const std::filesystem::path& root,
                                                      std::string_view relative_path);
// The same under a root already open (`root` canonical, `root_fd` an O_PATH
// descriptor on it, or -1 to compare resolved paths instead of asking the
// kernel), with what the name turned out to be: the static files look up one
// path per request and keep their root open for it.
std::optional<ContainedPath> ResolveUnderRoot(const std::string& root, int root_fd, std::string_view relative_path);
// The same lookup, opening a regular file it finds by the same system call,
// so that the descriptor sent is the one the containment check resolved.
std::optional<ContainedFile> OpenUnderRoot(const std::string& root, int root_fd, std::string_view relative_path);

// Serves an existing regular file at once. The caller has set the status (200)
// and the content type. When the request's "If-Modified-Since" lies less than
// 2 seconds from the file's modification time, sets status 304 and writes
// nothing (the answer goes out after the handler returns). Otherwise sets
// "Last-Modified", "Content-Length" and "Content-Disposition" ("attachment;
// filename="<name>";", the name a quoted text: '"' and '\' behind a backslash,
// control characters but TAB as "_") and writes header and file to the client
// before it returns. Throws std::system_error when the file cannot be opened or read.
void ServeFile(Request& request, Response& response, const std::filesystem::path& file);

// The same for a regular file already open for reading (the caller keeps and
// closes the descriptor): saves opening it again after a containment check
// that opened it. `file_name` is the name for "Content-Disposition".
void ServeOpenFile(Request& request, Response& response, int fd, std::string_view file_name);
// The same with the file's status already at hand (`info` of fd).
void ServeOpenFile(Request& request, Response& response, int fd, std::string_view file_name,
                   const struct stat& info);

}  // namespace zelto::http
