/*
 * Runs RunProgramEntry against a FakeMachine, with a temporary program folder standing in as the
 * program's folder. Each test writes Config.ini and registers services as needed, runs one command
 * line, then inspects what the fake recorded: opened batch files, log lines, manager calls and the
 * ordered event list. Run must be called after SetUp, because the entry reads Config.ini and
 * writes batch files in the program folder. Resetting `machine` between cases keeps each case's
 * records apart, while the folder and its Config.ini carry over.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "service/program_entry.h"
#include "service/service_application.h"
#include "tests/support/temp_folder.h"
#include "util/command_line.h"
#include "util/program_folder.h"

namespace zelto {
namespace {

using Strings = std::vector<std::string>;

class ProgramEntryTest : public ::testing::Test {
protected:
    // Points the program folder at the temporary folder so Config.ini is read from it and batch
    // files are written there; TearDown clears it again.
    void SetUp() override { SetProgramFolder(folder.Path()); }
    void TearDown() override { SetProgramFolder(""); }

    // Puts the executable path in item 0, as a real argv has it, so switches begin at item 1,
    // which is where FindServiceSwitch starts looking. The argv pointers refer into `arguments`,
    // which lives until RunProgramEntry returns, and the fake platform is installed only for this
    // one call.
    int Run(Strings arguments = {}) {
        arguments.insert(arguments.begin(), folder / "ZeltoWebServerSvc");
        std::vector<const char*> argv;
        for (const auto& a : arguments) argv.push_back(a.c_str());
        SetCommandLine(static_cast<int>(argv.size()), argv.data());
        ScopedHostPlatform platform(machine.Platform());
        return RunProgramEntry();
    }
    // The expected SvcInstall.bat text: a silent install of the executable in the folder, then a
    // start of the named service, with CRLF line ends; folder.Path() is joined without a
    // separator, so it must already end in one.
    std::string InstallBatch(const std::string& name) const {
        return folder.Path() + "ZeltoWebServerSvc.exe /install /silent\r\nsc start " + name + "\r\n";
    }
    // Adds a service the fake manager reports as already present.
    void AddService(const std::string& name) { machine.manager.services.push_back({name, true}); }

    test::TempFolder folder;
    test::FakeMachine machine;
};

// With no Config.ini and no service, a plain run opens one install batch for the default name,
// logs the install line and sets WindowsServiceName as a side effect.
TEST_F(ProgramEntryTest, WithoutConfigIniInstallsZeltoWebServer) {
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(machine.shell.opened.size(), 1u);
    EXPECT_EQ(machine.shell.opened[0].path, folder / "SvcInstall.bat");
    EXPECT_EQ(machine.shell.opened[0].contents, InstallBatch("ZeltoWebServer"));
    EXPECT_EQ(machine.log, Strings{"Instalando Serviço ZeltoWebServer"});
    EXPECT_EQ(WindowsServiceName, "ZeltoWebServer");
    // A process started by hand serves from the creation of the service object to its end.
    EXPECT_EQ(machine.events.front(), "start web server");
    EXPECT_EQ(machine.events.back(), "free web server");
}

TEST_F(ProgramEntryTest, NomeWebServerReplacesServiceName) {
    struct Case {
        const char* ini;
        const char* name;
    };
    // NOMEWEBSERVER wins over SERVICENAME when it has a value, and an empty one falls back to
    // SERVICENAME. Section and key match in any case, and the value is trimmed. Keys outside
    // [WEBSERVER] are ignored, which leaves the default name.
    for (const Case& c : {Case{"[WEBSERVER]\r\nSERVICENAME=A\r\nNOMEWEBSERVER=B\r\n", "B"},
                          Case{"[WEBSERVER]\r\nSERVICENAME=A\r\nNOMEWEBSERVER=\r\n", "A"},
                          Case{"[webserver]\r\nservicename = Loja_1 \r\n", "Loja_1"},
                          Case{"[DADOS]\r\nSERVICENAME=A\r\n", "ZeltoWebServer"}}) {
        folder.Write("Config.ini", c.ini);
        // Clears every record, so each case checks only its own run.
        machine = {};
        EXPECT_EQ(Run(), 0) << c.ini;
        ASSERT_EQ(machine.shell.opened.size(), 1u) << c.ini;
        EXPECT_EQ(machine.shell.opened[0].contents, InstallBatch(c.name)) << c.ini;
        EXPECT_EQ(machine.log, Strings{std::string("Instalando Serviço ") + c.name}) << c.ini;
    }
}

TEST_F(ProgramEntryTest, ExistingServiceMeansNoBatchFileAndNoLogLine) {
    AddService("zeltowebserver");  // names compare without regard to case
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(machine.shell.opened.empty());
    EXPECT_TRUE(machine.log.empty());
    // Neither batch file is even written to disk when nothing has to be done.
    EXPECT_FALSE(folder.Exists("SvcInstall.bat"));
    EXPECT_FALSE(folder.Exists("SvcUninstall.bat"));
}

// A manager that cannot be opened counts as having no services, so the install goes ahead even
// though the service is registered.
TEST_F(ProgramEntryTest, ManagerThatCannotBeOpenedMeansInstall) {
    AddService("ZeltoWebServer");
    machine.manager.can_open = false;
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(machine.shell.opened.size(), 1u);
    EXPECT_EQ(machine.shell.opened[0].contents, InstallBatch("ZeltoWebServer"));
}

TEST_F(ProgramEntryTest, GuardianServiceIsRemovedOnEveryRun) {
    AddService("ZeltoWebServer");
    AddService("ZELTOPDVGUARDIAN");
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(machine.shell.opened.size(), 1u);
    EXPECT_EQ(machine.shell.opened[0].path, folder / "SvcUninstall.bat");
    // The batch names the service in fixed case, whatever case the manager lists it in.
    EXPECT_EQ(machine.shell.opened[0].contents, "sc delete ZeltoPDVGuardian\r\n");
    // The guardian removal logs nothing, unlike an install.
    EXPECT_TRUE(machine.log.empty());
}

// Only "-reisnstall" exactly triggers a reinstall. Against an existing service it opens a delete
// batch followed by an install batch. Other cases, a slash or a bare word do nothing, because the
// service already exists.
TEST_F(ProgramEntryTest, ReinstallSwitchIsMatchedExactly) {
    AddService("ZeltoWebServer");
    EXPECT_EQ(Run({"-reisnstall"}), 0);
    ASSERT_EQ(machine.shell.opened.size(), 2u);
    EXPECT_EQ(machine.shell.opened[0].contents, "sc delete ZeltoWebServer\r\n");
    EXPECT_EQ(machine.shell.opened[1].contents, InstallBatch("ZeltoWebServer"));
    EXPECT_EQ(machine.log, Strings{"Instalando Serviço ZeltoWebServer"});

    for (const char* other : {"-REISNSTALL", "-reinstall", "/reisnstall", "reisnstall"}) {
        machine = {};
        AddService("ZeltoWebServer");
        EXPECT_EQ(Run({other}), 0);
        EXPECT_TRUE(machine.shell.opened.empty()) << other;
        EXPECT_TRUE(machine.log.empty()) << other;
    }
}

// A reinstall does not suppress the install for a missing service: three batch files are opened
// and the install line is logged twice.
TEST_F(ProgramEntryTest, ReinstallOfAMissingServiceInstallsTwice) {
    EXPECT_EQ(Run({"-reisnstall"}), 0);
    ASSERT_EQ(machine.shell.opened.size(), 3u);
    EXPECT_EQ(machine.log, (Strings{"Instalando Serviço ZeltoWebServer", "Instalando Serviço ZeltoWebServer"}));
}

// A name that fails validation stops the run with exit 1 before any manager call or batch file,
// and logs one error line quoting the name.
TEST_F(ProgramEntryTest, InvalidServiceNameIsLoggedAndNothingIsInstalled) {
    folder.Write("Config.ini", "[WEBSERVER]\r\nNOMEWEBSERVER=1Loja\r\n");
    EXPECT_EQ(Run({"/install"}), 1);
    EXPECT_TRUE(machine.shell.opened.empty());
    EXPECT_TRUE(machine.manager.calls.empty());
    ASSERT_EQ(machine.log.size(), 1u);
    EXPECT_EQ(machine.log[0], "Erro: \"1Loja\" não é um nome de serviço válido");
}

// The install switch matches in any case, with either prefix. It registers through the manager
// with "Zelto - " in front of the display name, the program folder, and a non-empty executable
// path.
TEST_F(ProgramEntryTest, InstallSwitchRegistersTheServiceUnderItsNames) {
    folder.Write("Config.ini", "[WEBSERVER]\r\nSERVICENAME=Loja\r\n");
    for (const char* sw : {"/install", "-INSTALL", "/Install"}) {
        machine = {};
        EXPECT_EQ(Run({sw, "/silent"}), 0) << sw;
        ASSERT_EQ(machine.manager.installed.size(), 1u) << sw;
        EXPECT_EQ(machine.manager.installed[0].name, "Loja");
        EXPECT_EQ(machine.manager.installed[0].display_name, "Zelto - Loja");
        EXPECT_EQ(machine.manager.installed[0].folder, folder.Path());
        EXPECT_FALSE(machine.manager.installed[0].executable.empty());
    }
}

// A removal stays a removal: no batch file installs or starts the service
// again, whatever the other switches, and nothing is logged.
TEST_F(ProgramEntryTest, UninstallSwitchRemovesTheServiceAndInstallsNothing) {
    // The third line shows that "-reisnstall" does not turn a removal into a reinstall.
    for (const Strings& line : {Strings{"-uninstall", "-silent"}, Strings{"/UNINSTALL"},
                                Strings{"/uninstall", "-reisnstall"}}) {
        SCOPED_TRACE(line[0]);
        machine = {};
        AddService("ZeltoWebServer");
        EXPECT_EQ(Run(line), 0);
        // Removal goes through the manager API as its only call, not through a batch file.
        EXPECT_EQ(machine.manager.calls, Strings{"remove ZeltoWebServer"});
        EXPECT_TRUE(machine.manager.services.empty());
        EXPECT_TRUE(machine.shell.opened.empty());
        EXPECT_TRUE(machine.log.empty());
    }
    // The old companion service still goes.
    machine = {};
    AddService("ZeltoWebServer");
    AddService("ZeltoPDVGuardian");
    // Here the uninstall still opens the guardian's delete batch, which is the only batch opened.
    EXPECT_EQ(Run({"/uninstall", "/silent"}), 0);
    ASSERT_EQ(machine.shell.opened.size(), 1u);
    EXPECT_EQ(machine.shell.opened[0].contents, "sc delete ZeltoPDVGuardian\r\n");
}

// A service run whose only control is Stop shows the order. READY=1 is reported after the shared
// connection opens, and STOPPING=1 is reported before any teardown. The web server is freed before
// the connection closes, and freed once more at the end of the process.
TEST_F(ProgramEntryTest, ServiceRunStartsServesAndStopsInOrder) {
    AddService("ZeltoWebServer");
    machine.controls.pending = {ServiceControl::Stop};
    EXPECT_EQ(Run({"/run"}), 0);
    EXPECT_EQ(machine.events, (Strings{"start web server", "open shared connection", "notify READY=1",
                                       "notify STOPPING=1", "free web server", "close shared connection",
                                       "free web server"}));
}

// When the shared connection fails to open, the start fails: exit 1, one log line made of the
// prefix, the service name and the error text, no READY=1, and the web server still freed last.
TEST_F(ProgramEntryTest, FailedConnectFailsTheServiceStart) {
    AddService("ZeltoWebServer");
    machine.fail_open_connection = "Can't connect to MySQL server on '10.255.255.1'";
    EXPECT_EQ(Run({"/run"}), 1);
    EXPECT_EQ(machine.log,
              Strings{"Falha ao iniciar o serviço ZeltoWebServer: Can't connect to MySQL server on '10.255.255.1'"});
    EXPECT_EQ(machine.events.end(), std::find(machine.events.begin(), machine.events.end(), "notify READY=1"));
    EXPECT_EQ(machine.events.back(), "free web server");
}

// A service run that listens nowhere fails its start with one log line and
// never tells the manager it is ready.
TEST_F(ProgramEntryTest, ServiceRunThatListensNowhereFailsTheStart) {
    // Every log line also shows up as an event, so the exact event list proves nothing else
    // happened between creating and freeing the web server.
    AddService("ZeltoWebServer");
    machine.web_server_deafness = "nenhum endereço de escuta pôde ser aberto ([127.0.0.1]:8999)";
    EXPECT_EQ(Run({"/run"}), 1);
    EXPECT_EQ(machine.log, Strings{"Falha ao iniciar o serviço ZeltoWebServer: nenhum endereço de escuta pôde ser "
                                   "aberto ([127.0.0.1]:8999)"});
    EXPECT_EQ(machine.events, (Strings{"start web server", "log " + machine.log[0], "free web server"}));

    // A process by hand or an installation goes on as before, silently.
    machine.log.clear();
    // The listen failure stays configured for these runs; only the /run case above fails on it.
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(machine.log.empty());
    EXPECT_EQ(Run({"/install", "/silent"}), 0);
    EXPECT_TRUE(machine.log.empty());
}

// An exception while the web server object is being created is not treated as an entry failure:
// the run returns 0, logs no error line, and the missing service is still installed.
TEST_F(ProgramEntryTest, FailureWhileCreatingTheServiceLetsTheProcessGoOn) {
    machine.fail_start_web_server = "Duplicate key [127.0.0.1]:8999";
    EXPECT_EQ(Run(), 0);
    // Not the entry's failure: no "Erro: " line, and the installation goes on.
    EXPECT_EQ(machine.log, Strings{"Instalando Serviço ZeltoWebServer"});
}

// A switch matches its name in any case after one "/" or "-", only from item 1 onward, and against
// the whole item rather than a path component.
TEST(ServiceSwitch, AnyCaseWithSlashOrDashAfterTheFirstItem) {
    Strings line = {"/usr/bin/x", "-Install", "/SILENT", "run"};
    EXPECT_TRUE(FindServiceSwitch(line, "INSTALL"));
    EXPECT_TRUE(FindServiceSwitch(line, "silent"));
    EXPECT_FALSE(FindServiceSwitch(line, "RUN"));  // no "/" or "-" in front
    EXPECT_FALSE(FindServiceSwitch(line, "X"));
    EXPECT_FALSE(FindServiceSwitch({"/INSTALL"}, "INSTALL"));  // item 0 is the program
}

}  // namespace
}  // namespace zelto
