// The route that has the bridge program import the tills' movements now.
//
// The bridge program keeps "importamovimento.act" in the program folder while
// it imports, and skips a run while the file is there. A program that died
// in the middle leaves the file behind and would never import again, so the
// route clears a flag that looks stale: one with no movement file (".pdv")
// waiting in "FTP/MovimentoPDV/Temp", still so after a pause long enough for
// a running import to have moved its next file there.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "services/bridge/operations.h"
#include "util/detached_process.h"
#include "util/files.h"
#include "util/program_folder.h"

namespace zelto::bridge {

namespace {

constexpr auto kStaleFlagPause = std::chrono::milliseconds(5000);

bool ImportFlagLooksStale(const std::string& flag, const std::string& waiting_folder) {
    return std::filesystem::exists(flag) && ListFiles(waiting_folder, "/*.pdv", false, 1).empty();
}

void ClearStaleImportFlag(const std::string& program_folder) {
    const std::string flag = program_folder + "importamovimento.act";
    const std::string waiting = program_folder + "FTP/MovimentoPDV/Temp";
    if (!ImportFlagLooksStale(flag, waiting)) return;
    std::this_thread::sleep_for(kStaleFlagPause);
    if (ImportFlagLooksStale(flag, waiting)) std::filesystem::remove(flag);
}

}  // namespace

std::string StartMovementImport() {
    const std::string program_folder = GetProgramFolder();
    ClearStaleImportFlag(program_folder);
    // Started on its own, not waited for: an import takes as long as the
    // movements take, and the caller only asks for it to begin. Whether the
    // program could start is not part of the answer.
    StartDetached(program_folder + "ZeltoBridge", {"-importarmovimento"}, program_folder);
    return "Envio de comando enviado com sucesso";
}

}  // namespace zelto::bridge
