// What installing the service on a systemd machine prepares besides the
// unit: the system user the service runs as, the program folder given to it,
// and the local database server the service is ordered after.
#pragma once

#include <string>
#include <vector>

#include "service/service_manager.h"

namespace zelto {

// The system user every installed service of this program runs as.
inline constexpr const char* kServiceAccount = "zelto";

// True when DADOS HOST of the folder's Config.ini names this machine
// (127.0.0.0/8, "localhost", "::1"; HOST's default is 127.0.0.1), or when
// "ruvezirad.force" sends the service to 127.0.0.1 whatever DADOS says.
bool DatabaseIsLocal(const std::string& folder);

// The unit of the database server installed here that a service of the
// folder is ordered after: "mariadb.service" (or "mysql.service") among
// `services` when the database is local; empty otherwise.
std::string LocalDatabaseUnit(const std::string& folder, const std::vector<ServiceEntry>& services);

// True when `uid`/`gid` may pass through every folder above `folder` and the
// folder itself, by their permission bits.
bool FolderReachable(const std::string& folder, unsigned uid, unsigned gid);

struct AccountIds {
    unsigned uid = 0;
    unsigned gid = 0;
};

// Creates the system user `name` (with a group of its name, no home, no
// login shell) when the machine has none such; its ids. Raises
// std::runtime_error when it cannot be created.
AccountIds EnsureSystemAccount(const std::string& name);

// Gives the folder, and everything beneath it, to the account (symbolic links
// themselves, never what they point to), except `keep`: the program the
// service manager runs stays its owner's, and the folder becomes sticky so
// that the service can neither change nor replace it.
void GiveFolderTo(const std::string& folder, AccountIds account, const std::string& keep);

}  // namespace zelto
