// The program folder: the folder of the running executable. Every file the
// service reads or writes lies under it (Config.ini, logs, caches, packages).
#pragma once

#include <string>

namespace zelto {

// The program folder, ending with "/". Both names are in use across the code;
// they answer the same text.
std::string GetProgramFolder();
std::string GetProgramFolder2();

// Points the program folder somewhere else (normalised like NormalizeFolder);
// an empty text goes back to the executable's own folder. Tests use it to run
// against a temporary folder; the service may use it to run from a copy.
void SetProgramFolder(const std::string& folder);
inline void SetProgramFolderForTesting(const std::string& folder) { SetProgramFolder(folder); }

}  // namespace zelto
