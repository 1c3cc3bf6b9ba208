// The unit the service installs on a systemd machine: the confinement an
// operator signs off, checked on the text and, where this machine has it, by
// systemd's own analyser.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "service/process_runner.h"
#include "service/service_account.h"
#include "service/service_manager.h"
#include "tests/support/temp_folder.h"

namespace zelto {
namespace {

// A service in /opt/zelto/, used wherever the path does not matter to the case.
const ServiceDefinition kOptService{"Loja1", "Zelto - Loja1", "/opt/zelto/ZeltoWebServerSvc", "/opt/zelto/"};
// Settings as an installation that found the service account and a local MariaDB would produce.
const UnitSettings kInstalled{kServiceAccount, "mariadb.service"};

// The lines of one section of the unit, each with its line end.
std::string Section(const std::string& unit, const std::string& name) {
    // A section starts at its header and runs up to the newline before the next "[" line, or to
    // the end of the text. For "[Unit]\nA=1\n[Service]\n" and the name "Unit", end is 10 and the
    // result is "[Unit]\nA=1\n". An absent section gives an empty string.
    size_t start = unit.find("[" + name + "]\n");
    if (start == std::string::npos) return {};
    size_t end = unit.find("\n[", start + 1);
    return unit.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

bool HasLine(const std::string& text, const std::string& line) {
    // The leading "\n" lets the first line match, and the trailing "\n" makes only whole lines
    // match, so "User=zelto" does not match "User=zeltox". The last line must therefore end with a
    // newline.
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(UnitConfinement, ServiceSeesTheMachineReadOnlyButItsFolderAndGainsNothing) {
    // Only the [Service] section is searched, so each setting must sit in that section and not
    // just anywhere in the file.
    std::string service = Section(UnitFileText(kOptService, kInstalled), "Service");
    for (const char* line :
         {"User=zelto", "Group=zelto", "UMask=0022", "NoNewPrivileges=yes", "ProtectSystem=strict",
          "ReadWritePaths=\"/opt/zelto/\"", "ProtectHome=yes", "PrivateTmp=yes", "PrivateDevices=yes",
          "ProtectKernelTunables=yes", "ProtectKernelModules=yes", "ProtectControlGroups=yes",
          "RestrictSUIDSGID=yes", "CapabilityBoundingSet=", "SystemCallFilter=@system-service",
          "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK"}) {
        // CapabilityBoundingSet= with nothing after it has to appear as that exact empty line.
        EXPECT_TRUE(HasLine(service, line)) << line << "\n" << service;
    }
    // Nothing of the old unit is lost on the way.
    for (const char* line : {"Type=notify", "ExecStart=\"/opt/zelto/ZeltoWebServerSvc\" /run",
                             "WorkingDirectory=/opt/zelto/", "KillMode=process", "Restart=on-failure",
                             "LimitNOFILE=65536"}) {
        EXPECT_TRUE(HasLine(service, line)) << line << "\n" << service;
    }
}

TEST(UnitConfinement, AccountAndDatabaseOrderOnlyWhenTheInstallationFoundThem) {
    struct Case {
        const char* what;
        UnitSettings settings;
        bool user;
        bool database;
    };
    // The four cases cover both flags on, each flag alone, and empty settings with neither.
    for (const Case& c : {Case{"own user, local database", kInstalled, true, true},
                          Case{"own user, remote database", {kServiceAccount, ""}, true, false},
                          Case{"folder out of the user's reach", {"", "mysql.service"}, false, true},
                          Case{"stand-in manager", {}, false, false}}) {
        std::string unit = UnitFileText(kOptService, c.settings);
        std::string head = Section(unit, "Unit");
        // With no database unit, the check looks for mariadb.service and expects it to be absent.
        std::string database = c.settings.database_unit.empty() ? "mariadb.service" : c.settings.database_unit;
        EXPECT_EQ(HasLine(head, "Wants=" + database), c.database) << c.what << "\n" << unit;
        EXPECT_EQ(HasLine(head, "After=" + database), c.database) << c.what << "\n" << unit;
        EXPECT_TRUE(HasLine(head, "After=network-online.target")) << c.what;
        EXPECT_EQ(HasLine(unit, "User=zelto"), c.user) << c.what << "\n" << unit;
        // Without an account there must be no User= line of any kind, not just no User=zelto.
        EXPECT_EQ(unit.find("User=") != std::string::npos, c.user) << c.what << "\n" << unit;
        // Confined all the same.
        EXPECT_TRUE(HasLine(unit, "ProtectSystem=strict")) << c.what;
    }
}

TEST(UnitConfinement, FolderPathIsQuotedAndAFolderUnderHomesStaysReachable) {
    // The folder holds a space, a percent sign, a quote and a backslash. The expected line shows
    // that % is doubled, that the quote and the backslash each get a backslash, and that the whole
    // value is quoted.
    std::string unit = UnitFileText({"A", "Zelto - A", "/srv/a b/100%/\"q\\/ZeltoWebServerSvc", "/srv/a b/100%/\"q\\/"});
    EXPECT_TRUE(HasLine(unit, "ReadWritePaths=\"/srv/a b/100%%/\\\"q\\\\/\"")) << unit;
    EXPECT_TRUE(HasLine(unit, "ProtectHome=yes")) << unit;
    // A folder under /home, /root or /run/user needs ProtectHome=read-only instead of yes;
    // otherwise the service could not reach its own folder.
    for (const char* folder : {"/home/loja/zelto/", "/root/zelto/", "/run/user/1000/zelto/"}) {
        std::string home = UnitFileText({"A", "Zelto - A", std::string(folder) + "ZeltoWebServerSvc", folder});
        EXPECT_TRUE(HasLine(home, "ProtectHome=read-only")) << folder << "\n" << home;
        EXPECT_TRUE(HasLine(home, "ReadWritePaths=\"" + std::string(folder) + "\"")) << folder;
    }
    // An account name holding a newline could inject a line such as User=root, so the unit text
    // refuses it with runtime_error.
    EXPECT_THROW(UnitFileText(kOptService, {"zelto\nUser=root", ""}), std::runtime_error);
}

// A program folder with the executable the unit names, so that the analyser
// finds everything it checks; the unit file is written beside it.
struct AnalysedUnit {
    // The folder ends with "/", as the unit's paths expect. The stub is a shell script made
    // executable with mode 0755, so that the analyser finds a runnable ExecStart.
    explicit AnalysedUnit(const std::string& folder_name = "prog") {
        folder = dir / (folder_name + "/");
        dir.Write(folder_name + "/ZeltoWebServerSvc", "#!/bin/sh\n");
        ::chmod((folder + "ZeltoWebServerSvc").c_str(), 0755);
        unit_file = dir / "Loja1.service";
        test::WriteFileBytes(unit_file, UnitFileText({"Loja1", "Zelto - Loja1", folder + "ZeltoWebServerSvc", folder},
                                                     kInstalled));
    }
    test::TempFolder dir;
    std::string folder, unit_file;
};

// The analyser counts as present when its --version run exits 0.
bool HaveAnalyser() { return RunProcess({"systemd-analyze", "--version"}).exit_code == 0; }

TEST(UnitConfinement, SystemdAcceptsTheUnit) {
    if (!HaveAnalyser()) GTEST_SKIP() << "systemd-analyze is not installed";
    for (const char* name : {"prog", "a b 100%"}) {
        AnalysedUnit unit(name);
        // The unit path is passed to sh as $0, not spliced into the command string, so a name such
        // as "a b 100%" needs no shell quoting. 2>&1 sends the analyser's complaints into output.
        ProcessResult r = RunProcess({"sh", "-c", "systemd-analyze verify --man=no \"$0\" 2>&1", unit.unit_file});
        // Units it needs that this machine lacks (the database's, in a container) are no fault of this one.
        std::string own_faults;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);)
            if (line.find("Loja1.service") != std::string::npos) own_faults += line + "\n";
        EXPECT_EQ(own_faults, "") << name << "\n" << test::ReadFileBytes(unit.unit_file);
    }
}

TEST(UnitConfinement, SystemdRatesTheExposureAtMostFive) {
    if (!HaveAnalyser()) GTEST_SKIP() << "systemd-analyze is not installed";
    AnalysedUnit unit;
    ProcessResult r = RunProcess(
        {"sh", "-c", "systemd-analyze security --offline=yes --no-pager \"$0\" 2>&1", unit.unit_file});
    std::smatch m;
    // The capture takes the score with one decimal, for example "4.2", and stod turns it into a
    // number for the comparison.
    static const std::regex overall("Overall exposure level for [^:]*: ([0-9]+\\.[0-9])");
    // Some systemd versions cannot rate a unit file offline, so a missing score skips the test
    // instead of failing it.
    if (!std::regex_search(r.output, m, overall)) GTEST_SKIP() << "this systemd cannot rate a unit file:\n" << r.output;
    EXPECT_LE(std::stod(m[1].str()), 5.0) << r.output;
}

TEST(LocalDatabase, HostOfThisMachineOrTheForcedDatabaseOrdersTheUnitAfterTheServer) {
    struct Case {
        const char* what;
        // When this is null, no Config.ini is written at all.
        const char* config;  // nullptr: no Config.ini
        bool forced;
        bool local;
    };
    // A missing file and a missing HOST both count as local. So do any loopback address and
    // localhost in any letter case with spaces around it. Only a host elsewhere is remote, unless
    // the ruvezirad.force file is present.
    for (const Case& c : {Case{"no Config.ini", nullptr, false, true},
                          Case{"no HOST", "[DADOS]\r\nBANCO=loja\r\n", false, true},
                          Case{"127.0.0.1", "[DADOS]\r\nHOST=127.0.0.1\r\n", false, true},
                          Case{"localhost any case", "[dados]\r\nhost = LocalHost \r\n", false, true},
                          Case{"other loopback", "[DADOS]\r\nHOST=127.0.1.1\r\n", false, true},
                          Case{"IPv6 loopback", "[DADOS]\r\nHOST=::1\r\n", false, true},
                          Case{"store server", "[DADOS]\r\nHOST=192.168.0.10\r\n", false, false},
                          Case{"server by name", "[DADOS]\r\nHOST=banco.loja\r\n", false, false},
                          Case{"remote but forced", "[DADOS]\r\nHOST=192.168.0.10\r\n", true, true}}) {
        test::TempFolder folder;
        if (c.config) folder.Write("Config.ini", c.config);
        if (c.forced) folder.Write("ruvezirad.force", "");
        EXPECT_EQ(DatabaseIsLocal(folder.Path()), c.local) << c.what;
        // Both database units are listed, but only mariadb is marked true, so mariadb.service is
        // expected. cron is never a database unit.
        std::vector<ServiceEntry> both = {{"cron", true}, {"mysql", false}, {"mariadb", true}};
        EXPECT_EQ(LocalDatabaseUnit(folder.Path(), both), c.local ? "mariadb.service" : "") << c.what;
        EXPECT_EQ(LocalDatabaseUnit(folder.Path(), {{"mysql", true}}), c.local ? "mysql.service" : "") << c.what;
        EXPECT_EQ(LocalDatabaseUnit(folder.Path(), {{"cron", true}}), "") << c.what;
    }
}

TEST(ServiceAccountFolder, ReachableOnlyThroughFoldersItMayPass) {
    test::TempFolder dir;
    // The ids are meant to match no real account, so only the "other" permission bits apply to
    // them, or the group bits where root gives them a folder.
    const unsigned uid = 54321, gid = 54321;
    dir.Write("open/prog/x", "");
    dir.Write("closed/prog/x", "");
    dir.Write("group/prog/x", "");
    ::chmod((dir / "open").c_str(), 0755);
    ::chmod((dir / "closed").c_str(), 0750);
    ::chmod((dir / "group").c_str(), 0710);
    ::chmod((dir / "open/prog").c_str(), 0755);
    ::chmod((dir / "closed/prog").c_str(), 0755);
    ::chmod((dir / "group/prog").c_str(), 0755);
    ::chmod(dir.Path().c_str(), 0755);
    const bool root = ::geteuid() == 0;
    if (root) {
        // Only root can hand the folder to another group, so without root the group case is left
        // untested.
        ASSERT_EQ(::chown((dir / "group").c_str(), 0, gid), 0);
    }
    EXPECT_TRUE(FolderReachable(dir / "open/prog/", uid, gid));
    EXPECT_FALSE(FolderReachable(dir / "closed/prog/", uid, gid));
    if (root) {
        EXPECT_TRUE(FolderReachable(dir / "group/prog/", uid, gid));
    }
    // A folder that does not exist is never reachable.
    EXPECT_FALSE(FolderReachable(dir / "missing/", uid, gid));
}

TEST(ServiceAccountFolder, EverythingBeneathIsTheAccountsButTheProgramAndWhatLinksPointTo) {
    // Changing ownership to other ids needs root, so the test is skipped for other users.
    if (::geteuid() != 0) GTEST_SKIP() << "giving files away needs root";
    test::TempFolder outside;
    outside.Write("secret.txt", "x");
    test::TempFolder dir;
    dir.Write("ZeltoWebServerSvc", "");
    dir.Write("Config.ini", "[DADOS]\r\n");
    dir.Write("logWebService/2026-01-01.log", "");
    dir.Write("webapps/zelto/index.html", "");
    std::filesystem::create_symlink(outside / "secret.txt", dir / "link");
    std::filesystem::create_directory_symlink(outside.Path(), dir / "dirlink");
    const AccountIds account{54321, 54322};
    // The executable is named as the one file to leave alone.
    GiveFolderTo(dir.Path(), account, dir / "ZeltoWebServerSvc");

    auto owner = [](const std::string& path) {
        struct stat st{};
        // lstat reads the links themselves, so the loop checks that the links, not their targets,
        // were given to the account.
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return std::pair<unsigned, unsigned>(st.st_uid, st.st_gid);
    };
    const std::pair<unsigned, unsigned> given{54321, 54322}, root{0, 0};
    for (const char* name : {"", "Config.ini", "logWebService", "logWebService/2026-01-01.log", "webapps/zelto",
                             "webapps/zelto/index.html", "link", "dirlink"})
        EXPECT_EQ(owner(dir / name), given) << name;
    // The program file keeps root as its owner, and the targets outside the folder are untouched.
    EXPECT_EQ(owner(dir / "ZeltoWebServerSvc"), root);
    EXPECT_EQ(owner(outside / "secret.txt"), root);
    EXPECT_EQ(owner(outside.Path()), root);
    struct stat st{};
    ASSERT_EQ(::stat(dir.Path().c_str(), &st), 0);
    // The folder must carry the sticky bit, so that the account cannot delete or replace the
    // root-owned program in it.
    EXPECT_NE(st.st_mode & S_ISVTX, 0u) << "the folder keeps the program root's only when sticky";
}

}  // namespace
}  // namespace zelto
