// "gerarcarga.act" in the program folder: while it exists a load generation
// runs, or one failed and left it for the operator to clear ("deleteact").
// The bridge program and the start page read its text, the start time.
#include "services/bridge/load_lock.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "data/saver/record_helpers.h"
#include "services/bridge/operations.h"
#include "util/atomic_file.h"
#include "util/datetime.h"
#include "util/program_folder.h"
#include "util/text.h"

namespace zelto::bridge {

namespace fs = std::filesystem;

std::string LoadLockFilePath() { return GetProgramFolder() + "gerarcarga.act"; }

// Testing for the lock and creating it is one step: the text is written whole
// under a temporary name and then linked to the lock's name, which the file
// system refuses when the name exists. So of two requests that arrive
// together exactly one wins, and nobody ever reads a lock without its time.
bool AcquireLoadLock() {
    const std::string path = LoadLockFilePath();
    // The temporary file goes when the writer does, linked or not.
    AtomicFileWriter temporary(path);
    temporary.Write(Utf8ToAnsi(DateTime::Now().Format("dd/mm/yyyy hh:nn:ss")) + "\r\n");
    if (::link(temporary.TemporaryPath().c_str(), path.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    throw std::system_error(errno, std::generic_category(), "Cannot create " + path);
}

void ReleaseLoadLock() { fs::remove(LoadLockFilePath()); }

std::string ClearLoadLock() {
    ReleaseLoadLock();
    return "AÇÃO REALIZADA COM SUCESSO";
}

std::optional<std::string> ReadLoadLockText() {
    const std::string path = LoadLockFilePath();
    std::error_code missing;
    if (!fs::exists(path, missing)) return std::nullopt;
    try {
        return LoadTextFile(path);
    } catch (const std::exception&) {
        // Released between the two looks: no lock any more.
        if (!fs::exists(path, missing)) return std::nullopt;
        throw;
    }
}

}  // namespace zelto::bridge
