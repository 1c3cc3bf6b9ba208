/*
 * Keeps each service as a "NAME.service" file in one folder, marks a started one with an empty
 * "NAME.active" file beside it, and appends one line per action to "actions.log" there. Install
 * writes the unit, then records. Start and Remove check the given name and take the name
 * ResolveServiceName returns. They record before acting, so an action on a missing service is
 * logged before it throws.
 */
#include "service/folder_service_manager.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace zelto {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnitSuffix = ".service";
constexpr std::string_view kActiveSuffix = ".active";

void CheckName(const std::string& name) {
    if (!IsValidServiceName(name)) throw std::runtime_error("nome de serviço inválido: " + name);
}

}  // namespace

FolderServiceManager::FolderServiceManager(std::string folder) : folder_(std::move(folder)) {
    // "/srv/units" becomes "/srv/units/", so every path below is a plain concatenation; an empty
    // folder stays empty and paths resolve against the working directory.
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string FolderServiceManager::UnitPath(const std::string& name) const {
    return folder_ + name + std::string(kUnitSuffix);
}

std::optional<std::vector<ServiceEntry>> FolderServiceManager::ListServices() {
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) return std::nullopt;
    std::vector<ServiceEntry> services;
    for (const auto& item : fs::directory_iterator(folder_, ec)) {
        std::string file = item.path().filename().string();
        // Only names longer than the suffix count: "pos.service" gives "pos", while a bare
        // ".service" is skipped.
        if (file.size() <= kUnitSuffix.size() || !file.ends_with(kUnitSuffix)) continue;
        ServiceEntry entry;
        entry.name = file.substr(0, file.size() - kUnitSuffix.size());
        entry.active = fs::exists(folder_ + entry.name + std::string(kActiveSuffix), ec);
        services.push_back(std::move(entry));
    }
    // An unreadable folder or a failed iteration yields nullopt rather than a partial list.
    if (ec) return std::nullopt;
    return services;
}

void FolderServiceManager::Install(const ServiceDefinition& service) {
    CheckName(service.name);
    std::ofstream out(UnitPath(service.name), std::ios::binary | std::ios::trunc);
    out << UnitFileText(service);
    // Closing first flushes the stream, so a failed write shows in the check below; the action is
    // recorded only after the unit is fully written.
    out.close();
    if (!out) throw std::runtime_error("não foi possível gravar " + UnitPath(service.name));
    Record("install " + service.name);
}

void FolderServiceManager::Start(const std::string& given_name) {
    CheckName(given_name);
    std::string name = ResolveServiceName(*this, given_name);
    Record("start " + name);
    if (!fs::exists(UnitPath(name))) throw std::runtime_error("serviço inexistente: " + name);
    std::ofstream(folder_ + name + std::string(kActiveSuffix));
}

void FolderServiceManager::Remove(const std::string& given_name) {
    CheckName(given_name);
    std::string name = ResolveServiceName(*this, given_name);
    Record("remove " + name);
    std::error_code ec;
    fs::remove(folder_ + name + std::string(kActiveSuffix), ec);
    if (!fs::remove(UnitPath(name), ec)) throw std::runtime_error("serviço inexistente: " + name);
}

// Several detached batch runs may record at once: one append of a whole line each.
void FolderServiceManager::Record(const std::string& line) {
    // O_APPEND moves each write to the end of the file, so lines from separate processes land one
    // after another.
    int fd = ::open((folder_ + "actions.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "actions.log");
    std::string whole = line + "\n";
    ssize_t written = ::write(fd, whole.data(), whole.size());
    ::close(fd);
    if (written != static_cast<ssize_t>(whole.size())) throw std::runtime_error("actions.log: gravação incompleta");
}

}  // namespace zelto
