/*
 * Maps a file name's extension to a media type by binary search over a sorted table, falling back
 * to application/octet-stream.
 */
#include "web/http/media_types.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zelto::http {

namespace {

// One table entry; both fields point to string literals, so the views that MediaTypeForFile
// returns stay valid for the life of the program.
struct MediaType {
    const char* extension;  // lower case, without the dot
    const char* type;
};

// Sorted by extension for the binary search below.
constexpr MediaType kTypes[] = {
    {"7z", "application/x-7z-compressed"},
    {"apk", "application/vnd.android.package-archive"},
    {"avi", "video/x-msvideo"},
    {"bmp", "image/bmp"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"eot", "application/vnd.ms-fontobject"},
    {"exe", "application/octet-stream"},
    {"gif", "image/gif"},
    {"gz", "application/gzip"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/x-icon"},
    {"jpe", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "application/javascript"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"mjs", "application/javascript"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"mpeg", "video/mpeg"},
    {"ogg", "audio/ogg"},
    {"otf", "font/otf"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"rar", "application/x-rar-compressed"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"tar", "application/x-tar"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
    {"wav", "audio/wav"},
    {"webm", "video/webm"},
    {"webmanifest", "application/manifest+json"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"xhtml", "application/xhtml+xml"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xml", "text/xml"},
    {"zip", "application/zip"},
};

constexpr std::string_view kDefaultType = "application/octet-stream";

}  // namespace

std::string_view MediaTypeForFile(std::string_view file_name) {
    // Only the last path component counts, with either slash as separator, so a dot in a directory
    // name such as "a.b/file" gives no extension.
    size_t slash = file_name.find_last_of("/\\");
    if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
    size_t dot = file_name.rfind('.');
    // A name without a dot, such as "Makefile", gets the default type; a leading dot, as in
    // ".htaccess", is read as the extension "htaccess", which the table does not have.
    if (dot == std::string_view::npos) return kDefaultType;
    std::string_view extension = file_name.substr(dot + 1);
    char lower[16];
    // Extensions of 16 characters or more cannot be in the table (the longest, "webmanifest", has
    // 11) and skip the lookup, as does the empty extension left by a trailing dot.
    if (extension.empty() || extension.size() >= sizeof lower) return kDefaultType;
    for (size_t i = 0; i < extension.size(); ++i) {
        char c = extension[i];
        // Only ASCII A-Z is lowered, so "PNG" matches "png"; all other bytes are compared as they
        // are.
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    std::string_view key(lower, extension.size());
    const MediaType* end = std::end(kTypes);
    // Each entry's extension is converted to string_view and compared by content, so kTypes must
    // stay sorted in that order, where "jpe" comes before "jpeg" and "webm" before "webmanifest".
    const MediaType* found = std::lower_bound(std::begin(kTypes), end, key,
                                              [](const MediaType& t, std::string_view k) { return t.extension < k; });
    if (found != end && found->extension == key) return found->type;
    return kDefaultType;
}

}  // namespace zelto::http
