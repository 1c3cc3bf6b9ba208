/*
 * Exercises the service-manager layer without a live manager: the rule for service names, the text
 * of a systemd unit file, a folder-backed manager that keeps one unit file per service plus an
 * action log, and the parsing of two kinds of systemd listing text. The folder manager test runs
 * one sequence, install, start, remove and then failing calls, and checks at the end the log all
 * of those calls left.
 */
#include <gtest/gtest.h>

#include "service/folder_service_manager.h"
#include "service/service_manager.h"
#include "service/systemd_service_manager.h"
#include "tests/support/temp_folder.h"

namespace zelto {
namespace {

TEST(ServiceName, LettersDigitsAndUnderscoreNotStartingWithADigit) {
    struct Case {
        const char* name;
        bool valid;
    };
    // The first character must be a letter or an underscore, and every later one a letter, digit
    // or underscore. Blanks, dashes, path parts, dots, non-ASCII letters and the empty name are
    // all refused.
    for (const Case& c : {Case{"ZeltoWebServer", true}, Case{"_loja_2", true}, Case{"A", true},
                          Case{"2loja", false}, Case{"", false}, Case{"Zelto Web", false}, Case{"zelto-web", false},
                          Case{"../etc", false}, Case{"zelto.service", false}, Case{"Serviço", false}}) {
        EXPECT_EQ(IsValidServiceName(c.name), c.valid) << c.name;
    }
}

TEST(UnitFile, RunsTheExecutableAsANotifyingServiceInItsFolder) {
    // The fields are given in the order name, display name, executable, folder; Description takes
    // the display name.
    std::string unit = UnitFileText({"Loja1", "Zelto - Loja1", "/opt/zelto/ZeltoWebServerSvc", "/opt/zelto/"});
    EXPECT_NE(unit.find("Description=Zelto - Loja1\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("Type=notify\n"), std::string::npos);
    // The executable is quoted and followed by /run, the switch the program entry treats as a
    // service run.
    EXPECT_NE(unit.find("ExecStart=\"/opt/zelto/ZeltoWebServerSvc\" /run\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("WorkingDirectory=/opt/zelto/\n"), std::string::npos);
    // KillMode=process makes systemd signal only the main process on stop.
    EXPECT_NE(unit.find("KillMode=process\n"), std::string::npos);
    EXPECT_NE(unit.find("WantedBy=multi-user.target\n"), std::string::npos);
}

TEST(UnitFile, ComesBackAfterAFailureWithRoomForManyConnections) {
    std::string unit = UnitFileText({"Loja1", "Zelto - Loja1", "/opt/zelto/ZeltoWebServerSvc", "/opt/zelto/"});
    // Settings of the [Service] section: after its header, before [Install].
    size_t service = unit.find("\n[Service]\n");
    size_t install = unit.find("\n[Install]\n");
    ASSERT_NE(service, std::string::npos) << unit;
    ASSERT_NE(install, std::string::npos) << unit;
    // Each line must lie between the two headers. The newlines on both sides make it match a whole
    // line only, so "Restart=on-failure" cannot match inside a longer key.
    for (const char* line : {"\nRestart=on-failure\n", "\nRestartSec=2\n", "\nLimitNOFILE=65536\n"}) {
        size_t at = unit.find(line);
        EXPECT_TRUE(at != std::string::npos && at > service && at < install) << line << unit;
    }
}

TEST(UnitFile, QuotesBlanksPercentDollarAndQuotesInPaths) {
    // In ExecStart, "%" becomes "%%", "$" becomes "$$", and a quote or backslash gets a backslash
    // in front, so "100%/$x\"q\\" comes out as "100%%/$$x\\\"q\\\\". The blank is kept inside the
    // quotes. WorkingDirectory is not quoted but still doubles "%".
    std::string unit = UnitFileText({"A", "Zelto - A", "/srv/a b/100%/$x\"q\\/ZeltoWebServerSvc", "/srv/a b/100%/"});
    EXPECT_NE(unit.find("ExecStart=\"/srv/a b/100%%/$$x\\\"q\\\\/ZeltoWebServerSvc\" /run\n"), std::string::npos)
        << unit;
    EXPECT_NE(unit.find("WorkingDirectory=/srv/a b/100%%/\n"), std::string::npos) << unit;
    // A newline in a path is refused with runtime_error, because it would end the ExecStart line
    // and begin another directive.
    EXPECT_THROW(UnitFileText({"A", "Zelto - A", "/srv/a\nExecStartPre=/bin/sh", "/srv/"}), std::runtime_error);
}

TEST(FolderServiceManager, KeepsServicesAsUnitFilesAndRecordsActions) {
    test::TempFolder dir;
    FolderServiceManager manager(dir.Path());
    // An existing but empty folder lists as an empty set, not as absent.
    ASSERT_TRUE(manager.ListServices().has_value());
    EXPECT_TRUE(manager.ListServices()->empty());

    manager.Install({"Loja", "Zelto - Loja", "/x/ZeltoWebServerSvc", "/x/"});
    // Install writes <name>.service holding exactly the UnitFileText of the same fields.
    EXPECT_EQ(dir.Read("Loja.service"), UnitFileText({"Loja", "Zelto - Loja", "/x/ZeltoWebServerSvc", "/x/"}));
    auto services = manager.ListServices();
    ASSERT_EQ(services->size(), 1u);
    EXPECT_EQ((*services)[0].name, "Loja");
    // A newly installed service lists as inactive until it is started.
    EXPECT_FALSE((*services)[0].active);

    manager.Start("LOJA");  // found without regard to case
    EXPECT_TRUE(manager.ListServices()->at(0).active);
    manager.Remove("loja");
    EXPECT_TRUE(manager.ListServices()->empty());
    // Removing or starting a service that is gone throws.
    EXPECT_THROW(manager.Remove("Loja"), std::runtime_error);
    EXPECT_THROW(manager.Start("Loja"), std::runtime_error);
    EXPECT_THROW(manager.Install({"../x", "", "", ""}), std::runtime_error);
    // Calls on a found service are logged under its stored name ("LOJA" and "loja" both give
    // "Loja"). The two failing calls are still logged. The install refused for an invalid name
    // leaves no line.
    EXPECT_EQ(dir.Read("actions.log"), "install Loja\nstart Loja\nremove Loja\nremove Loja\nstart Loja\n");
}

TEST(FolderServiceManager, CannotBeOpenedWithoutItsFolder) {
    // A missing folder makes the listing empty-handed (no value) rather than an empty list.
    FolderServiceManager manager("/nonexistent/zelto-services");
    EXPECT_FALSE(manager.ListServices().has_value());
}

TEST(SystemdListing, UnitFilesLeaveOutMaskedUnitsTemplatesAndOtherTypes) {
    // Only lines for .service units are kept. Masked units and templates, whose name ends in "@",
    // are dropped. The suffix is removed and the input order kept.
    auto services = SystemdServiceManager::ParseUnitFiles(
        "ZeltoWebServer.service enabled enabled\n"
        "ssh.service enabled enabled\n"
        "old.service masked enabled\n"
        "getty@.service enabled enabled\n"
        "timers.target static -\n");
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0].name, "ZeltoWebServer");
    EXPECT_EQ(services[1].name, "ssh");
}

TEST(SystemdListing, LoadedUnitsCarryTheirActiveStateAndSkipMissingOnes) {
    // The name is taken from the second field when a line has an extra leading field. Units whose
    // load state is not-found or masked are skipped. Both "active" and "activating" count as
    // active, while "failed" does not.
    auto services = SystemdServiceManager::ParseUnits(
        "ZeltoWebServer.service loaded active running Zelto - ZeltoWebServer\n"
        "\xe2\x97\x8f failed.service loaded failed failed Broken one\n"
        "ghost.service not-found inactive dead ghost.service\n"
        "hidden.service masked inactive dead hidden.service\n"
        "starting.service loaded activating start Starting one\n");
    ASSERT_EQ(services.size(), 3u);
    EXPECT_EQ(services[0].name, "ZeltoWebServer");
    EXPECT_TRUE(services[0].active);
    EXPECT_EQ(services[1].name, "failed");
    EXPECT_FALSE(services[1].active);
    EXPECT_EQ(services[2].name, "starting");
    EXPECT_TRUE(services[2].active);
}

}  // namespace
}  // namespace zelto
