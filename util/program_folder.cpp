/*
 * Finds the running executable's folder through the /proc/self/exe link and caches it in a
 * function-local static. An override set by SetProgramFolder, guarded by a mutex, is checked first
 * on every call.
 */
#include "util/program_folder.h"

#include <mutex>
#include <stdexcept>
#include <unistd.h>

#include "util/files.h"

namespace zelto {

namespace {

std::string ExecutableFolder() {
    std::string path(4096, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) throw std::runtime_error("cannot read the path of the running executable");
        // readlink adds no terminator and silently truncates, so a result that fills the buffer
        // may be cut off and is retried with twice the room.
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t slash = path.rfind('/');
    return NormalizeFolder(slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(0, slash + 1));
}

std::mutex folder_mutex;
std::string override_folder;

}  // namespace

std::string GetProgramFolder() {
    {
        std::lock_guard lock(folder_mutex);
        if (!override_folder.empty()) return override_folder;
    }
    static const std::string folder = ExecutableFolder();
    return folder;
}

std::string GetProgramFolder2() { return GetProgramFolder(); }

void SetProgramFolder(const std::string& folder) {
    std::lock_guard lock(folder_mutex);
    override_folder = NormalizeFolder(folder);
}

}  // namespace zelto
