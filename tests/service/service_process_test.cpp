#include <gtest/gtest.h>

#include "service_process.h"

namespace zelto {
namespace {

using test::LogText;
using test::ServiceFolder;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ServiceProcess, WithoutConfigIniInstallsItselfAsZeltoWebServer) {
    ServiceFolder service;
    service.DoNotListen();
    EXPECT_EQ(service.Run(), 0);
    const std::string& dir = service.folder.Path();
    EXPECT_EQ(service.folder.Read("SvcInstall.bat"),
              dir + "ZeltoWebServerSvc.exe /install /silent\r\nsc start ZeltoWebServer\r\n");
    auto lines = service.LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(LogText(lines[0]), "Instalando Serviço ZeltoWebServer");
    EXPECT_EQ(lines[0][4], '-');
    EXPECT_EQ(lines[0].substr(19, 3), " - ");

    // The batch file runs detached and installs the unit, then starts it.
    std::string actions = service.WaitForActions([](const std::string& a) { return Contains(a, "start"); });
    EXPECT_EQ(actions, "install ZeltoWebServer\nstart ZeltoWebServer\n");
    std::string unit = service.folder.Read("services/ZeltoWebServer.service");
    EXPECT_TRUE(Contains(unit, "Description=Zelto - ZeltoWebServer\n")) << unit;
    EXPECT_TRUE(Contains(unit, "ExecStart=\"" + dir + "ZeltoWebServerSvc\" /run\n")) << unit;
}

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

TEST(ServiceProcess, GuardianServiceIsRemoved) {
    ServiceFolder service;
    service.DoNotListen();
    service.folder.Write("services/ZeltoWebServer.service", "");
    service.folder.Write("services/zeltopdvguardian.service", "");
    EXPECT_EQ(service.Run(), 0);
    EXPECT_EQ(service.folder.Read("SvcUninstall.bat"), "sc delete ZeltoPDVGuardian\r\n");
    std::string actions = service.WaitForActions([](const std::string& a) { return !a.empty(); });
    EXPECT_EQ(actions, "remove zeltopdvguardian\n");  // the name the manager keeps
    EXPECT_FALSE(service.folder.Exists("services/zeltopdvguardian.service"));
}

TEST(ServiceProcess, ReinstallRunsTheRemovalBeforeTheInstallation) {
    ServiceFolder service;
    service.DoNotListen();
    service.folder.Write("services/ZeltoWebServer.service", "");
    EXPECT_EQ(service.Run({"-reisnstall"}), 0);
    // The batch files run detached: when the removal has already run by the
    // time the entry looks again, the entry installs once more.
    size_t installs = service.LogLines().size();
    ASSERT_TRUE(installs == 1 || installs == 2) << installs;
    std::string once = "remove ZeltoWebServer\ninstall ZeltoWebServer\nstart ZeltoWebServer\n";
    std::string expected = installs == 1 ? once : once + "install ZeltoWebServer\nstart ZeltoWebServer\n";
    std::string actions = service.WaitForActions([&](const std::string& a) { return a.size() >= expected.size(); });
    EXPECT_EQ(actions, expected);
    EXPECT_TRUE(service.folder.Exists("services/ZeltoWebServer.service"));
}

TEST(ServiceProcess, ServiceStartWithoutDatabaseFailsCleanly) {
    ServiceFolder service;
    service.DoNotListen();
    service.folder.Write("Config.ini", "[WEBSERVER]\r\nPORTA=0\r\n[DADOS]\r\nHOST=127.0.0.1\r\nPORTA=1\r\n");
    service.folder.Write("services/ZeltoWebServer.service", "");
    EXPECT_EQ(service.Run({"/run"}), 1);
    auto lines = service.LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(LogText(lines[0]).starts_with("Falha ao iniciar o serviço ZeltoWebServer: ")) << lines[0];
    EXPECT_TRUE(Contains(service.folder.Read("stderr.txt"), "Falha ao iniciar o serviço ZeltoWebServer: "));
}

}  // namespace
}  // namespace zelto
