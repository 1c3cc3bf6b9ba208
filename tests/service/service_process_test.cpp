#include <gtest/gtest.h>

#include "network_probe.h"
#include "service_process.h"
#include "tests/web/http/raw_client.h"

namespace zelto {
namespace {

using test::LogText;
using test::ServiceFolder;

// Substring test used on logs and unit text, where the exact layout is not the point.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// With no Config.ini the run installs under the name ZeltoWebServer, writes SvcInstall.bat and
// exits 0 before any service run.
TEST(ServiceProcess, WithoutConfigIniInstallsItselfAsZeltoWebServer) {
    ServiceFolder service;
    service.DoNotListen();
    EXPECT_EQ(service.Run(), 0);
    // Path ends with "/", so the executable's full path is plain concatenation.
    const std::string& dir = service.folder.Path();
    EXPECT_EQ(service.folder.Read("SvcInstall.bat"),
              dir + "ZeltoWebServerSvc.exe /install /silent\r\nsc start ZeltoWebServer\r\n");
    auto lines = service.LogLines();
    ASSERT_EQ(lines.size(), 1u);
    // LogText drops the 22-character stamp "yyyy-mm-dd hh:nn:ss - ", leaving only the message.
    EXPECT_EQ(LogText(lines[0]), "Instalando Serviço ZeltoWebServer");
    // Index 4 is the dash after the four-digit year and indices 19 to 21 hold " - ", which pins
    // the stamp's layout.
    EXPECT_EQ(lines[0][4], '-');
    EXPECT_EQ(lines[0].substr(19, 3), " - ");

    // The batch file runs detached and installs the unit, then starts it.
    std::string actions = service.WaitForActions([](const std::string& a) { return Contains(a, "start"); });
    EXPECT_EQ(actions, "install ZeltoWebServer\nstart ZeltoWebServer\n");
    std::string unit = service.folder.Read("services/ZeltoWebServer.service");
    EXPECT_TRUE(Contains(unit, "Description=Zelto - ZeltoWebServer\n")) << unit;
    // The ExecStart path is quoted and the unit runs the executable with /run.
    EXPECT_TRUE(Contains(unit, "ExecStart=\"" + dir + "ZeltoWebServerSvc\" /run\n")) << unit;
}

// A unit already present under the upper-case name LOJA counts as the configured service Loja, so
// nothing is installed and no log folder is made.
TEST(ServiceProcess, ExistingServiceMeansNoBatchFileAndNoLogLine) {
    ServiceFolder service;
    service.DoNotListen();
    service.folder.Write("Config.ini", "[WEBSERVER]\r\nSERVICENAME=Loja\r\n");
    service.folder.Write("services/LOJA.service", "");
    EXPECT_EQ(service.Run(), 0);
    EXPECT_FALSE(service.folder.Exists("SvcInstall.bat"));
    EXPECT_FALSE(service.folder.Exists("SvcUninstall.bat"));
    EXPECT_FALSE(service.folder.Exists("logWebService"));
}

// With the own unit present, only the guardian unit is removed; the batch file uses the mixed-case
// name, while the action log records the lower-case one.
TEST(ServiceProcess, GuardianServiceIsRemoved) {
    ServiceFolder service;
    service.DoNotListen();
    service.folder.Write("services/ZeltoWebServer.service", "");
    service.folder.Write("services/zeltopdvguardian.service", "");
    EXPECT_EQ(service.Run(), 0);
    EXPECT_EQ(service.folder.Read("SvcUninstall.bat"), "sc delete ZeltoPDVGuardian\r\n");
    std::string actions = service.WaitForActions([](const std::string& a) { return !a.empty(); });
    EXPECT_EQ(actions, "remove zeltopdvguardian\n");  // the name the manager keeps
    // The manager notes the removal before it removes the unit.
    EXPECT_TRUE(http::test::Eventually([&] { return !service.folder.Exists("services/zeltopdvguardian.service"); },
                                       std::chrono::seconds(30)));
}

// The unit exists before the run, so reinstalling must remove it before installing again.
TEST(ServiceProcess, ReinstallRunsTheRemovalBeforeTheInstallation) {
    ServiceFolder service;
    service.DoNotListen();
    service.folder.Write("services/ZeltoWebServer.service", "");
    EXPECT_EQ(service.Run({"-reisnstall"}), 0);
    // The batch files run detached: when the removal has already run by the
    // time the entry looks again, the entry installs once more.
    size_t installs = service.LogLines().size();
    // A race decides whether one install or two are logged, and the expected action log follows
    // that count.
    ASSERT_TRUE(installs == 1 || installs == 2) << installs;
    std::string once = "remove ZeltoWebServer\ninstall ZeltoWebServer\nstart ZeltoWebServer\n";
    std::string expected = installs == 1 ? once : once + "install ZeltoWebServer\nstart ZeltoWebServer\n";
    // Waiting on size alone is enough here, because the full text is compared right after.
    std::string actions = service.WaitForActions([&](const std::string& a) { return a.size() >= expected.size(); });
    EXPECT_EQ(actions, expected);
    EXPECT_TRUE(service.folder.Exists("services/ZeltoWebServer.service"));
}

// The database is pointed at port 1 of the loopback address, so no database answers and the /run
// start must exit 1.
TEST(ServiceProcess, ServiceStartWithoutDatabaseFailsCleanly) {
    ServiceFolder service;
    service.DoNotListen();
    service.folder.Write("Config.ini", "[WEBSERVER]\r\nPORTA=0\r\n[DADOS]\r\nHOST=127.0.0.1\r\nPORTA=1\r\n");
    service.folder.Write("services/ZeltoWebServer.service", "");
    EXPECT_EQ(service.Run({"/run"}), 1);
    auto lines = service.LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(LogText(lines[0]).starts_with("Falha ao iniciar o serviço ZeltoWebServer: ")) << lines[0];
    // The same failure line goes to the log and to standard error, where the service manager would
    // read it.
    EXPECT_TRUE(Contains(service.folder.Read("stderr.txt"), "Falha ao iniciar o serviço ZeltoWebServer: "));
}

// A second instance finds its port taken by the first: the service run logs
// one line, exits failed for the service manager to see, and never reports
// itself ready. A process started by hand goes on silently as before.
TEST(ServiceProcess, ServiceRunWhosePortIsTakenFailsTheStart) {
    // Binding port 0 on loopback lets the system pick a free port, and getsockname reads back
    // which one was chosen.
    const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 4), 0);
    ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string port = std::to_string(ntohs(address.sin_port));

    ServiceFolder service;
    service.folder.Write("Config.ini", "[WEBSERVER]\r\nPORTA=" + port + "\r\n[DADOS]\r\nHOST=127.0.0.1\r\nPORTA=1\r\n");
    service.folder.Write("services/ZeltoWebServer.service", "");
    // The notify socket stands in for systemd's, so the test can see whether READY=1 was ever
    // sent.
    test::NotifySocket notify(service.folder / "notify.sock");
    service.extra_environment = {notify.Environment()};
    EXPECT_EQ(service.Run({"/run"}), 1);
    EXPECT_FALSE(notify.WaitFor("READY=1", [] { return false; }));
    const std::string line =
        "Falha ao iniciar o serviço ZeltoWebServer: nenhum endereço de escuta pôde ser aberto ([127.0.0.1]:" + port + ")";
    auto lines = service.LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(LogText(lines[0]), line);
    EXPECT_TRUE(Contains(service.folder.Read("stderr.txt"), line));

    // The same taken port with no arguments: a hand-started run exits 0 and adds no log line.
    EXPECT_EQ(service.Run(), 0);
    EXPECT_EQ(service.LogLines().size(), 1u);
    ::close(taken);
}

}  // namespace
}  // namespace zelto
