#include "service/systemd_service_manager.h"

#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "service/process_runner.h"
#include "service/service_account.h"

namespace zelto {

namespace {

constexpr std::string_view kUnitSuffix = ".service";
constexpr const char* kUnitFolder = "/etc/systemd/system/";

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    // A failed unit may carry a bullet in front of its name.
    if (!words.empty() && (words[0] == "\u25cf" || words[0] == "*")) words.erase(words.begin());
    return words;
}

// "NAME.service" -> "NAME"; empty for templates and other unit types.
std::string ServiceNameOf(const std::string& unit) {
    if (unit.size() <= kUnitSuffix.size() || !unit.ends_with(kUnitSuffix)) return {};
    std::string name = unit.substr(0, unit.size() - kUnitSuffix.size());
    if (name.ends_with('@')) return {};
    return name;
}

std::string Systemctl(std::vector<std::string> args) {
    args.insert(args.begin(), {"systemctl", "--no-ask-password", "--no-pager"});
    ProcessResult r = RunProcess(args);
    if (r.exit_code != 0) {
        std::string command;
        for (size_t i = 3; i < args.size(); ++i) command += (i > 3 ? " " : "") + args[i];
        throw std::runtime_error("systemctl " + command + " falhou (código " + std::to_string(r.exit_code) + ")");
    }
    return r.output;
}

bool Booted() { return ::sd_booted() > 0; }
bool CanChangeServices() { return Booted() && ::geteuid() == 0; }

// Every change goes to a manager that can be opened, for a name that is safe as a unit file name.
void CheckChange(const std::string& name) {
    if (!CanChangeServices()) throw std::runtime_error("o gerenciador de serviços não pode ser aberto");
    if (!IsValidServiceName(name)) throw std::runtime_error("nome de serviço inválido: " + name);
}

}  // namespace

std::vector<ServiceEntry> SystemdServiceManager::ParseUnitFiles(const std::string& listing) {
    std::vector<ServiceEntry> services;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        auto words = Words(line);
        if (words.size() < 2 || words[1] == "masked") continue;
        std::string name = ServiceNameOf(words[0]);
        if (!name.empty()) services.push_back({name, false});
    }
    return services;
}

std::vector<ServiceEntry> SystemdServiceManager::ParseUnits(const std::string& listing) {
    std::vector<ServiceEntry> services;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        auto words = Words(line);
        if (words.size() < 3 || words[1] == "not-found" || words[1] == "masked") continue;
        std::string name = ServiceNameOf(words[0]);
        if (name.empty()) continue;
        const std::string& active = words[2];
        services.push_back({name, active == "active" || active == "activating" || active == "deactivating" ||
                                      active == "reloading"});
    }
    return services;
}

std::optional<std::vector<ServiceEntry>> SystemdServiceManager::ListServices() {
    // Any user may list: the installed service, running as its own user, finds itself.
    if (!Booted()) return std::nullopt;
    try {
        // Installed unit files, and loaded units (some have no file of their own).
        std::map<std::string, bool> active_by_name;
        for (auto& s : ParseUnitFiles(Systemctl({"list-unit-files", "--type=service", "--no-legend", "--plain"})))
            active_by_name.emplace(s.name, false);
        for (auto& s : ParseUnits(Systemctl({"list-units", "--all", "--type=service", "--no-legend", "--plain"})))
            active_by_name[s.name] = s.active;
        std::vector<ServiceEntry> services;
        for (auto& [name, active] : active_by_name) services.push_back({name, active});
        return services;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void SystemdServiceManager::Install(const ServiceDefinition& service) {
    CheckChange(service.name);
    UnitSettings unit;
    // The service runs as a user of its own that owns the program folder; a
    // folder that user cannot reach (under /root, say), or a machine where
    // the user cannot be made, keeps it root's, confined all the same.
    try {
        AccountIds account = EnsureSystemAccount(kServiceAccount);
        if (FolderReachable(service.folder, account.uid, account.gid)) {
            GiveFolderTo(service.folder, account, service.executable);
            unit.account = kServiceAccount;
        }
    } catch (const std::exception&) {
        unit.account.clear();
    }
    if (auto services = ListServices()) unit.database_unit = LocalDatabaseUnit(service.folder, *services);
    std::string path = kUnitFolder + service.name + std::string(kUnitSuffix);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << UnitFileText(service, unit);
    out.close();
    if (!out) throw std::runtime_error("não foi possível gravar " + path);
    Systemctl({"daemon-reload"});
    Systemctl({"enable", "--quiet", service.name + std::string(kUnitSuffix)});
}

void SystemdServiceManager::Start(const std::string& given_name) {
    CheckChange(given_name);
    std::string name = ResolveServiceName(*this, given_name);
    Systemctl({"start", name + std::string(kUnitSuffix)});
}

void SystemdServiceManager::Remove(const std::string& given_name) {
    CheckChange(given_name);
    std::string name = ResolveServiceName(*this, given_name);
    std::string unit = name + std::string(kUnitSuffix);
    std::string fragment = Systemctl({"show", "-P", "FragmentPath", unit});
    while (!fragment.empty() && (fragment.back() == '\n' || fragment.back() == '\r')) fragment.pop_back();
    if (fragment.empty()) throw std::runtime_error("serviço inexistente: " + name);
    try {
        Systemctl({"stop", unit});
    } catch (const std::exception&) {
        // A service that will not stop is still removed, as the stop leaves it.
    }
    Systemctl({"disable", "--quiet", unit});
    std::error_code ec;
    if (fragment.starts_with("/etc/systemd/system/") || fragment.starts_with("/run/systemd/system/")) {
        std::filesystem::remove(fragment, ec);
    } else {
        // A unit that a package delivered stays on disk; masking removes it from service.
        Systemctl({"mask", "--quiet", unit});
    }
    Systemctl({"daemon-reload"});
    try {
        Systemctl({"reset-failed", unit});
    } catch (const std::exception&) {
        // Only a failed unit has a state to reset.
    }
}

}  // namespace zelto
