/*
 * Checks the batch-file handling. ParseBatchLine sorts one line into a start, delete, install or
 * unknown command. RunBatchText carries out a whole text against a RecordingServiceManager, whose
 * calls list shows which operations ran and in what order. The install tests put a Config.ini or
 * an executable in a TempFolder and check the ServiceDefinition that was recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_platform.h"
#include "service/batch_files.h"
#include "tests/support/temp_folder.h"

namespace zelto {
namespace {

using Kind = BatchCommand::Kind;

TEST(BatchLine, UnderstandsExactlyTheLinesTheProgramWrites) {
    struct Case {
        const char* line;
        Kind kind;
        const char* argument;
    };
    // The rules these cases fix: "sc" matches in any case, and a trailing CR or CRLF is dropped.
    // An install needs a folder path ending in ZeltoWebServerSvc.exe followed by "/install
    // /silent". A path with blanks stays whole, while a bare file name, /uninstall, "sc stop" and
    // "sc start" with no name are all Unknown.
    for (const Case& c : {
             Case{"sc start ZeltoWebServer\r\n", Kind::StartService, "ZeltoWebServer"},
             Case{"sc delete ZeltoPDVGuardian\r", Kind::DeleteService, "ZeltoPDVGuardian"},
             Case{"SC DELETE Loja", Kind::DeleteService, "Loja"},
             Case{"/opt/zelto/ZeltoWebServerSvc.exe /install /silent\r", Kind::InstallService,
                  "/opt/zelto/ZeltoWebServerSvc.exe"},
             Case{"/srv/my stores/ZeltoWebServerSvc.exe /install /silent", Kind::InstallService,
                  "/srv/my stores/ZeltoWebServerSvc.exe"},
             Case{"/opt/zelto/other.exe /install /silent", Kind::Unknown, ""},
             Case{"ZeltoWebServerSvc.exe /install /silent", Kind::Unknown, ""},
             Case{"/opt/zelto/ZeltoWebServerSvc.exe /uninstall", Kind::Unknown, ""},
             Case{"sc stop ZeltoWebServer", Kind::Unknown, ""},
             Case{"sc start", Kind::Unknown, ""},
             Case{"rm -rf /", Kind::Unknown, ""},
             Case{"", Kind::Unknown, ""},
         }) {
        BatchCommand command = ParseBatchLine(c.line);
        EXPECT_EQ(command.kind, c.kind) << c.line;
        // Unknown lines carry an empty argument.
        EXPECT_EQ(command.argument, c.argument) << c.line;
    }
}

TEST(BatchRun, InstallLineInstallsTheServiceOfItsFolderAndGoesOnAfterFailures) {
    test::TempFolder folder;
    folder.Write("Config.ini", "[WEBSERVER]\r\nSERVICENAME=Matriz\r\nNOMEWEBSERVER=Loja7\r\n");
    test::RecordingServiceManager manager;
    // Path() is joined directly to the file name, so it ends in a separator, and the recorded
    // folder must equal it.
    RunBatchText("sc delete ZeltoPDVGuardian\r\n" + folder.Path() + "ZeltoWebServerSvc.exe /install /silent\r\n" +
                     "sc start Loja7\r\n",
                 manager, "/usr/local/bin/ZeltoWebServerSvc");
    // The expected order shows the install takes NOMEWEBSERVER (Loja7) as its name, not
    // SERVICENAME (Matriz), and the start line after it still runs.
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"remove ZeltoPDVGuardian", "install Loja7", "start Loja7"}));
    ASSERT_EQ(manager.installed.size(), 1u);
    EXPECT_EQ(manager.installed[0].display_name, "Zelto - Loja7");
    EXPECT_EQ(manager.installed[0].folder, folder.Path());
    // No executable in the folder: the one that runs the file serves.
    EXPECT_EQ(manager.installed[0].executable, "/usr/local/bin/ZeltoWebServerSvc");
}

TEST(BatchRun, InstallLineRunsTheExecutableOfItsFolder) {
    test::TempFolder folder;
    folder.Write("ZeltoWebServerSvc", "#!/bin/sh\n");
    // The file gets owner execute permission. The test expects this executable to be chosen over
    // the "/elsewhere" fallback.
    std::filesystem::permissions(folder / "ZeltoWebServerSvc", std::filesystem::perms::owner_all);
    test::RecordingServiceManager manager;
    RunBatchText(folder.Path() + "ZeltoWebServerSvc.exe /install /silent\r\n", manager, "/elsewhere");
    ASSERT_EQ(manager.installed.size(), 1u);
    // With no Config.ini in the folder, the name expected is ZeltoWebServer.
    EXPECT_EQ(manager.installed[0].name, "ZeltoWebServer");
    EXPECT_EQ(manager.installed[0].executable, folder / "ZeltoWebServerSvc");
}

TEST(BatchRun, InstallLineInstallsNothingUnderAnInvalidName) {
    test::TempFolder folder;
    folder.Write("Config.ini", "[WEBSERVER]\r\nSERVICENAME=Loja 7\r\n");
    test::RecordingServiceManager manager;
    RunBatchText(folder.Path() + "ZeltoWebServerSvc.exe /install /silent\r\nsc start Loja\r\n", manager, "/x");
    // The blank in "Loja 7" stops the install, yet the start line that follows still runs.
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"start Loja"}));
}

}  // namespace
}  // namespace zelto
