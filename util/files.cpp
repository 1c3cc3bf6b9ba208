/*
 * Lists, matches and deletes files in a folder, comparing names case-insensitively over code
 * points. Names and masks are decoded and case-folded before the wildcard matcher sees them, and
 * the same folding orders a listing, so matching and sorting agree on which letters are the same.
 */
#include "util/files.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "util/text.h"

namespace zelto {

namespace {

// Case folding for name comparison: ASCII and the Latin-1 letters, which is
// what the store's file names use.
char32_t FoldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    // Latin-1 capitals map to their small letters 32 higher; 0xD7, the multiplication sign, has no
    // case and stays.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

std::u32string FoldedCodePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) out.push_back(FoldCase(NextCodePoint(text, pos)));
    return out;
}

// Greedy match that backtracks to the last star: on a mismatch the star takes one more character.
// For "abc" against "a*c", the star first takes nothing, "b" fails against "c", then the star
// takes "b" and "c" matches.
bool MatchWildcard(const std::u32string& name, const std::u32string& mask) {
    size_t n = 0, m = 0;
    size_t star = std::u32string::npos, resume = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == U'?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == U'*') {
            star = m++;
            resume = n;
        } else if (star != std::u32string::npos) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == U'*') ++m;
    return m == mask.size();
}

}  // namespace

std::string NormalizeFolder(std::string_view folder) {
    // Empty stays empty, which also keeps out.back() below off an empty string.
    if (folder.empty()) return {};
    std::string out;
    out.reserve(folder.size() + 1);
    for (char c : folder) {
        // Repeated slashes collapse, so "a//b" becomes "a/b/".
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    if (out.back() != '/') out.push_back('/');
    return out;
}

bool MatchesFileMask(std::string_view name, std::string_view mask) {
    std::u32string n = FoldedCodePoints(name);
    std::u32string m = FoldedCodePoints(mask);
    if (m == U"*.*" || m == U"*") return true;
    // With "report.*", the name "report" fails here, as the mask still needs a dot, and is tried
    // again below against "report".
    if (MatchWildcard(n, m)) return true;
    // "name.*" also takes a name without any extension.
    if (m.size() >= 2 && m.compare(m.size() - 2, 2, U".*") == 0 && n.find(U'.') == std::u32string::npos)
        return MatchWildcard(n, m.substr(0, m.size() - 2));
    return false;
}

std::vector<std::string> ListFiles(std::string_view folder, std::string_view mask, bool with_path, int maximum) {
    std::vector<std::string> names;
    // Zero asks for nothing; a negative maximum means no limit.
    if (maximum == 0) return names;
    std::string joined = std::string(folder) + std::string(mask);
    size_t slash = joined.rfind('/');
    // The mask may carry a folder part: the directory is what precedes the last slash of folder
    // plus mask, "/" when that slash comes first and "." when there is none.
    std::string directory = slash == std::string::npos ? "." : joined.substr(0, slash == 0 ? 1 : slash);
    std::string pattern = slash == std::string::npos ? joined : joined.substr(slash + 1);

    DIR* dir = opendir(directory.c_str());
    if (!dir) return names;
    struct Closer { DIR* d; ~Closer() { closedir(d); } } closer{dir};
    int fd = dirfd(dir);

    std::vector<std::string> found;
    for (;;) {
        // readdir returns null both at the end and on error; only errno, reset before each call,
        // tells them apart.
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) {
            if (errno != 0) throw std::system_error(errno, std::generic_category(), "listing " + directory);
            break;
        }
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool regular = entry->d_type == DT_REG;
        // fstatat follows links, so a link to a regular file is listed and a link to a folder is
        // not.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st{};
            regular = fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular && MatchesFileMask(name, pattern)) found.emplace_back(name);
    }
    // The store's file system lists names in case-insensitive order; keep
    // that order so packages built from a listing come out the same.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        std::u32string fa = FoldedCodePoints(a), fb = FoldedCodePoints(b);
        // Names that fold alike fall back to byte order, so the order is the same on every run.
        return fa != fb ? fa < fb : a < b;
    });
    for (auto& name : found) {
        if (with_path) {
            std::string full(folder);
            if (full.empty() || full.back() != '/') full += '/';
            names.push_back(full + name);
        } else {
            names.push_back(std::move(name));
        }
        // The cut comes after sorting, so a limited listing holds the first names in that order.
        if (maximum > 0 && names.size() == static_cast<size_t>(maximum)) break;
    }
    return names;
}

void DeleteFilesInFolder(std::string_view folder) {
    std::string directory = NormalizeFolder(folder);
    // An empty folder returns at once instead of acting on the current directory.
    if (directory.empty()) return;
    DIR* dir = opendir(directory.c_str());
    if (!dir) return;
    struct Closer { DIR* d; ~Closer() { closedir(d); } } closer{dir};
    int fd = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st{};
        // Folders and links to folders are skipped; for a link to a file, unlinkat removes the
        // link itself.
        if (fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) continue;
        unlinkat(fd, entry->d_name, 0);  // a file that cannot be deleted stays
    }
}

std::string FileNameWithoutExtension(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    size_t dot = name.rfind('.');
    // The folder part is dropped first, so a dot in a folder name is not taken for an extension.
    if (dot == std::string::npos) return name;
    std::string extension = name.substr(dot);
    name.erase(name.find(extension), extension.size());
    return name;
}

}  // namespace zelto
