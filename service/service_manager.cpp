#include "service/service_manager.h"

#include <cstdlib>
#include <stdexcept>

#include "service/folder_service_manager.h"
#include "service/systemd_service_manager.h"
#include "util/text.h"

namespace zelto {

bool IsValidServiceName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string ResolveServiceName(ServiceManager& manager, const std::string& name) {
    if (auto services = manager.ListServices()) {
        for (const auto& service : *services)
            if (service.name == name) return name;
        for (const auto& service : *services)
            if (EqualsIgnoreCaseAscii(service.name, name)) return service.name;
    }
    return name;
}

namespace {

// systemd expands "%" specifiers in most settings; a literal percent is "%%".
std::string EscapeSpecifiers(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n' || c == '\r') throw std::runtime_error("quebra de linha em um valor de unidade de serviço");
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

// One word of a command line in unit syntax: double quotes, C escapes for
// backslash and quote, "$$" so that no environment variable is expanded.
std::string QuoteCommandWord(std::string_view word) {
    std::string out = "\"";
    for (char c : EscapeSpecifiers(word)) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out + "\"";
}

// One path of a path-list setting (ReadWritePaths=): double quotes, so that
// blanks stay inside it.
std::string QuotePath(std::string_view path) {
    std::string out = "\"";
    for (char c : EscapeSpecifiers(path)) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool UnderHomeFolders(std::string_view folder) {
    for (std::string_view home : {"/home/", "/root/", "/run/user/"})
        if (folder.starts_with(home) || folder == home.substr(0, home.size() - 1)) return true;
    return false;
}

}  // namespace

std::string UnitFileText(const ServiceDefinition& service, const UnitSettings& settings) {
    std::string text;
    text += "[Unit]\n";
    text += "Description=" + EscapeSpecifiers(service.display_name) + "\n";
    // The listening addresses of bind.txt must exist before the server binds them.
    text += "Wants=network-online.target\n";
    text += "After=network-online.target\n";
    if (!settings.database_unit.empty()) {
        // Its first connection is made at start: the database server on this machine comes first.
        text += "Wants=" + EscapeSpecifiers(settings.database_unit) + "\n";
        text += "After=" + EscapeSpecifiers(settings.database_unit) + "\n";
    }
    text += "\n[Service]\n";
    text += "Type=notify\n";
    text += "ExecStart=" + QuoteCommandWord(service.executable) + " " + std::string(kRunAsServiceSwitch) + "\n";
    text += "WorkingDirectory=" + EscapeSpecifiers(service.folder) + "\n";
    if (!settings.account.empty()) {
        text += "User=" + EscapeSpecifiers(settings.account) + "\n";
        text += "Group=" + EscapeSpecifiers(settings.account) + "\n";
    }
    // The store-side programs (the bridge, the FTP server of the loads) read
    // what the service writes, as they did when it ran as root.
    text += "UMask=0022\n";
    // The installation batch files that the service starts at its own stop
    // must outlive it, as programs started through the shell do.
    text += "KillMode=process\n";
    // A service that dies (a crash, or a start that failed) comes back on its
    // own, as the store's terminals cannot wait for someone to restart it; a
    // stop asked of the manager ends with success and stays stopped.
    text += "Restart=on-failure\n";
    text += "RestartSec=2\n";
    // Every terminal, app and page holds connections open at once.
    text += "LimitNOFILE=65536\n";
    // Everything the service and the programs it starts write lies in the
    // program folder (logs, loads, FTP folders, uploads, picture caches, the
    // temporary folder); the rest of the machine is read-only to them.
    text += "NoNewPrivileges=yes\n";
    text += "ProtectSystem=strict\n";
    text += "ReadWritePaths=" + QuotePath(service.folder) + "\n";
    text += UnderHomeFolders(service.folder) ? "ProtectHome=read-only\n" : "ProtectHome=yes\n";
    text += "PrivateTmp=yes\n";
    text += "PrivateDevices=yes\n";
    text += "PrivateIPC=yes\n";
    text += "RemoveIPC=yes\n";
    text += "ProtectKernelTunables=yes\n";
    text += "ProtectKernelModules=yes\n";
    text += "ProtectKernelLogs=yes\n";
    text += "ProtectControlGroups=yes\n";
    text += "ProtectClock=yes\n";
    text += "ProtectHostname=yes\n";
    text += "ProtectProc=invisible\n";
    text += "RestrictNamespaces=yes\n";
    text += "RestrictRealtime=yes\n";
    text += "RestrictSUIDSGID=yes\n";
    text += "LockPersonality=yes\n";
    // HTTP over IPv4 and IPv6, the database and systemd over local sockets,
    // netlink for the name lookups that ask which addresses this machine has.
    text += "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK\n";
    text += "CapabilityBoundingSet=\n";
    text += "SystemCallFilter=@system-service\n";
    text += "SystemCallErrorNumber=EPERM\n";
    text += "\n[Install]\n";
    text += "WantedBy=multi-user.target\n";
    return text;
}

std::unique_ptr<ServiceManager> OpenMachineServiceManager() {
    const char* dir = std::getenv(kServiceManagerDirVariable);
    if (dir != nullptr && *dir != '\0') return std::make_unique<FolderServiceManager>(dir);
    return std::make_unique<SystemdServiceManager>();
}

}  // namespace zelto
