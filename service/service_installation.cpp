/*
 * Looks up services through the manager that Host() holds, and installs or removes one by writing
 * a batch file into the program folder and handing it to the shell. The lookup compares key names
 * without regard to case and filters them by the state mask. The machine name and the type mask
 * only decide whether a lookup is made at all.
 */
#include "service/service_installation.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "service/batch_files.h"
#include "service/host_platform.h"
#include "service/service_manager.h"
#include "util/program_folder.h"
#include "util/text.h"

namespace zelto {

namespace {

// Each batch file replaces an older one; its lines end with CR LF.
void WriteBatchFile(const std::string& path, const std::vector<std::string>& lines) {
    // The old file is removed first, with any error kept in ec, so a missing file is not an error.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& line : lines) out << line << "\r\n";
    out.close();
    // The stream is checked after close, so a failed open, write or flush raises here.
    if (!out) throw std::runtime_error("não foi possível gravar " + path);
}

}  // namespace

bool ServiceExists(const std::string& name, const std::string& machine, uint32_t type_mask, uint32_t state_mask) {
    // Only this machine's manager is reachable; every service here runs in a process of its own.
    if (!machine.empty() || (type_mask & kServiceOwnProcess) == 0) return false;
    auto services = Host().manager->ListServices();
    if (!services) return false;
    std::string wanted = ToUpperAscii(name);
    for (const auto& service : *services) {
        // An active service gives 1, so a state_mask of 2 (inactive only) skips it and the loop
        // goes on.
        uint32_t state = service.active ? kServiceStateActive : kServiceStateInactive;
        if ((state & state_mask) != 0 && ToUpperAscii(service.name) == wanted) return true;
    }
    return false;
}

void InstallService(const std::string& executable, const std::string& name) {
    std::string file = ExeFolder() + std::string(kInstallBatchFile);
    WriteBatchFile(file, {ExeFolder() + executable + std::string(kInstallArguments), "sc start " + name});
    Host().shell->Open(file);
}

void UninstallService(const std::string& name) {
    std::string file = ExeFolder() + std::string(kUninstallBatchFile);
    WriteBatchFile(file, {"sc delete " + name});
    Host().shell->Open(file);
}

std::string ExeFolder() { return GetProgramFolder(); }

}  // namespace zelto
