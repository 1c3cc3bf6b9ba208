// Looking up, installing and removing services from the program itself.
// Installing and removing write a batch file into the program folder and open
// it through the shell without waiting: what it does is not seen here.
#pragma once

#include <cstdint>
#include <string>

namespace zelto {

// Service-type and service-state masks of the lookup.
inline constexpr uint32_t kServiceOwnProcess = 0x10;
inline constexpr uint32_t kServiceSharedProcess = 0x20;
inline constexpr uint32_t kAllServiceTypes = kServiceOwnProcess | kServiceSharedProcess;  // 0x30
inline constexpr uint32_t kServiceStateActive = 1;
inline constexpr uint32_t kServiceStateInactive = 2;
inline constexpr uint32_t kAllServiceStates = kServiceStateActive | kServiceStateInactive;  // 3

// True when the service manager lists a service of that key name (compared
// without regard to case) among the types and states of the masks. False
// when the manager cannot be opened, and for any machine but this one
// (a non-empty machine name).
bool ServiceExists(const std::string& name, const std::string& machine = "",
                   uint32_t type_mask = kAllServiceTypes, uint32_t state_mask = kAllServiceStates);

// Writes "SvcInstall.bat" (program folder + executable + " /install /silent",
// then "sc start " + name) and opens it.
void InstallService(const std::string& executable, const std::string& name);

// Writes "SvcUninstall.bat" ("sc delete " + name) and opens it.
void UninstallService(const std::string& name);

// The folder of the executable, ending with "/" (the program folder).
std::string ExeFolder();

}  // namespace zelto
