/*
 * Decides whether the database runs on this machine, checks whether an account can reach a folder,
 * and creates the system account and hands it the program folder. DatabaseIsLocal reads Config.ini
 * through IsLoopbackHost, and LocalDatabaseUnit builds on it. EnsureSystemAccount looks the name
 * up with FindAccount both before and after running useradd.
 */
#include "service/service_account.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "data/session/config_ini.h"
#include "service/process_runner.h"
#include "util/text.h"

namespace zelto {

namespace fs = std::filesystem;

namespace {

bool IsLoopbackHost(std::string host) {
    host = ToLowerAscii(Trim(host));
    if (host.empty() || host == "localhost" || host == "::1" || host == "[::1]") return true;
    return host.starts_with("127.");
}

std::optional<AccountIds> FindAccount(const std::string& name) {
    struct passwd entry{};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    return AccountIds{found->pw_uid, found->pw_gid};
}

}  // namespace

bool DatabaseIsLocal(const std::string& folder) {
    std::error_code ec;
    // `folder` is joined by plain concatenation, so it must end with a separator.
    if (fs::exists(folder + "ruvezirad.force", ec)) return true;
    return IsLoopbackHost(ReadIniString(folder + "Config.ini", "DADOS", "HOST", "127.0.0.1"));
}

std::string LocalDatabaseUnit(const std::string& folder, const std::vector<ServiceEntry>& services) {
    if (!DatabaseIsLocal(folder)) return {};
    // "mariadb" is tried before "mysql", so with both installed the unit is "mariadb.service"
    // whatever the order of `services`.
    for (const char* unit : {"mariadb", "mysql"})
        for (const auto& service : services)
            if (service.name == unit) return std::string(unit) + ".service";
    return {};
}

bool FolderReachable(const std::string& folder, unsigned uid, unsigned gid) {
    std::error_code ec;
    fs::path path = fs::weakly_canonical(fs::path(folder), ec);
    if (ec) return false;
    fs::path walked = "/";
    // "/opt/zelto" checks "/opt" and then "/opt/zelto"; "/" itself is not checked, and each step
    // must be a directory.
    for (const auto& part : path.relative_path()) {
        if (part.empty()) continue;
        walked /= part;
        struct stat st{};
        if (::stat(walked.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        // The owner bits decide when uid owns the folder, even if group or other bits would allow
        // passage; otherwise the group bits for the one given gid, otherwise the other bits.
        bool pass = st.st_uid == uid   ? (st.st_mode & S_IXUSR) != 0
                    : st.st_gid == gid ? (st.st_mode & S_IXGRP) != 0
                                       : (st.st_mode & S_IXOTH) != 0;
        if (!pass) return false;
    }
    return true;
}

AccountIds EnsureSystemAccount(const std::string& name) {
    if (auto ids = FindAccount(name)) return *ids;
    ProcessResult r = RunProcess({"useradd", "--system", "--user-group", "--no-create-home", "--home-dir",
                                  "/nonexistent", "--shell", "/usr/sbin/nologin", "--comment",
                                  "Zelto web service", name});
    // Success is judged by the lookup, not by useradd's exit code, which only fills the message.
    auto ids = FindAccount(name);
    if (!ids) {
        throw std::runtime_error("não foi possível criar o usuário " + name + " (useradd código " +
                                 std::to_string(r.exit_code) + ")");
    }
    return *ids;
}

void GiveFolderTo(const std::string& folder, AccountIds account, const std::string& keep) {
    std::error_code ec;
    fs::path root = fs::path(folder);
    fs::path kept = fs::weakly_canonical(fs::path(keep), ec);
    auto give = [&](const fs::path& path) {
        std::error_code same_ec;
        // fs::equivalent compares file identity, so the kept program is skipped however its path
        // is spelled; with `keep` empty nothing is skipped.
        if (!keep.empty() && fs::equivalent(path, kept, same_ec)) return;
        if (::lchown(path.c_str(), account.uid, account.gid) != 0)
            throw std::system_error(errno, std::generic_category(), "chown " + path.string());
    };
    give(root);
    // Only the owner of a file may rename or delete it in a sticky folder,
    // which keeps the kept program root's within a folder the account owns.
    struct stat st{};
    // Existing mode bits are kept and only the sticky bit is added.
    if (!keep.empty() && ::stat(root.c_str(), &st) == 0) ::chmod(root.c_str(), (st.st_mode & 07777) | S_ISVTX);
    // Symbolic links are changed themselves and never followed.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The iterator does not follow symbolic links to folders, and links skip the keep check.
        if (it->is_symlink(ec)) {
            if (::lchown(it->path().c_str(), account.uid, account.gid) != 0)
                throw std::system_error(errno, std::generic_category(), "chown " + it->path().string());
            continue;
        }
        give(it->path());
    }
    // An iteration error ends the loop and is raised afterwards, once the entries before it have
    // been given.
    if (ec) throw std::system_error(ec, "chown " + folder);
}

}  // namespace zelto
