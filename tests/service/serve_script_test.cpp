// scripts/serve.sh, which lays out a program folder and runs the service in
// it, run here with a stand-in executable that returns at once: what it
// leaves in the folder is what the service and a browser then find.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "network_probe.h"
#include "service/process_runner.h"
#include "tests/support/temp_folder.h"
#include "util/cipher.h"

namespace zelto {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The start pages earlier versions of the script wrote, in UTF-8.
const std::string kOldListPage =
    "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head><meta charset=\"utf-8\"><title>Zelto</title></head>\n<body>\n"
    "<h1>Zelto</h1>\n<p>O servi\xc3\xa7o web est\xc3\xa1 no ar.</p>\n<ul>\n"
    "<li><a href=\"/zelto/core/\">/zelto/core/</a></li>\n<li><a href=\"/zelto/bridge/\">/zelto/bridge/</a></li>\n"
    "<li><a href=\"/zelto/secure/\">/zelto/secure/</a></li>\n"
    "<li><a href=\"/zelto/restaurante/\">/zelto/restaurante/</a></li>\n"
    "<li><a href=\"/zelto/jobs/\">/zelto/jobs/</a></li>\n<li><a href=\"/zelto/prevenda/\">/zelto/prevenda/</a></li>\n"
    "</ul>\n</body>\n</html>\n";
// A page equal to either of these is replaced. A page that differs, even a copy with one heading
// edited, is kept (see the test of the start page below).
const std::string kOldRoutesPage =
    "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head><meta charset=\"utf-8\"><title>Zelto</title></head>\n<body>\n"
    "<h1>Zelto</h1>\n<p>O servi\xc3\xa7o web est\xc3\xa1 no ar. As rotas ficam em /zelto/ seguido do prefixo do\n"
    "endpoint: restaurante, bridge, core, prevenda, secure e jobs.</p>\n</body>\n</html>\n";

class ServeScript : public ::testing::Test {
protected:
    // owner_all replaces the file's permissions with read, write and execute for the owner alone.
    ServeScript() {
        root.Write("build/service/ZeltoWebServerSvc", "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions(root / "build/service/ZeltoWebServerSvc", std::filesystem::perms::owner_all);
    }

    // Runs the script as a user whose files are readable by everyone unless said otherwise.
    ProcessResult Serve() const {
        // env passes the build folder, the run folder, the port and the key. The inner bash sets
        // umask 022, so any file the script does not restrict comes out world-readable. It then
        // execs the script, passed as $0, with stderr merged into stdout, because RunProcess
        // captures only stdout.
        return RunProcess({"env", "ZELTO_BUILD_DIR=" + (root / "build"), "ZELTO_RUN_DIR=" + (root / "run"),
                           "ZELTO_PORT=" + std::to_string(port), "ZELTO_DB_PASSWORD_KEY=Q-RUVNO", "bash", "-c",
                           "umask 022 && exec bash \"$0\" 2>&1", ZELTO_SOURCE_DIR "/scripts/serve.sh"});
    }

    // Keeps the permission bits, including setuid, setgid and sticky, and drops the file type. A
    // failed stat is reported and gives 0, because `s` starts zeroed.
    unsigned Mode(const std::string& name) const {
        struct stat s{};
        EXPECT_EQ(::stat((root / name).c_str(), &s), 0) << name;
        return s.st_mode & 07777;
    }

    test::TempFolder root;
    // Picked when the fixture is built, so each test's script run and any probes share one port
    // that was free a moment earlier.
    int port = test::FreePort();
};

// Config.ini must end up at 0600 even under umask 022, even when an older copy was 0644, and even
// when a world-writable leftover temporary copy exists.
TEST_F(ServeScript, ConfigIniHoldsTheEncodedPasswordAndOnlyItsOwnerMayReadIt) {
    struct Case {
        const char* what;
        bool config_before;
        bool leftover_before;  // a half-written copy of an interrupted run
    };
    for (const Case& c : {Case{"fresh folder", false, false}, Case{"file of an older run", true, false},
                          Case{"older file and leftover copy", true, true}}) {
        // Each case starts with no run folder, then adds only the files that case names.
        std::filesystem::remove_all(root / "run");
        if (c.config_before) {
            root.Write("run/Config.ini", "[DADOS]\r\nSENHA=old\r\n");
            ::chmod((root / "run/Config.ini").c_str(), 0644);
        }
        if (c.leftover_before) {
            root.Write("run/.Config.ini.new", "[DADOS]\r\n");
            ::chmod((root / "run/.Config.ini.new").c_str(), 0666);
        }
        ProcessResult r = Serve();
        ASSERT_EQ(r.exit_code, 0) << c.what << "\n" << r.output;
        EXPECT_EQ(Mode("run/Config.ini"), 0600u) << c.what;
        std::string ini = root.Read("run/Config.ini");
        // PORTA must be the line right after the [WEBSERVER] header and must hold the fixture's
        // port.
        EXPECT_TRUE(Contains(ini, "[WEBSERVER]\r\nPORTA=" + std::to_string(port) + "\r\n")) << c.what << "\n" << ini;
        // The stored password equals XorCipherText("zelto") under the same key the script received
        // in ZELTO_DB_PASSWORD_KEY.
        EXPECT_TRUE(Contains(ini, "\r\nSENHA=" + XorCipherText("zelto", "Q-RUVNO") + "\r\n")) << c.what << "\n" << ini;
        // The temporary copy is gone afterwards, whether or not one existed before.
        EXPECT_FALSE(root.Exists("run/.Config.ini.new")) << c.what;
    }
}

TEST_F(ServeScript, StartPageReadsRightUnderTheLatin1HeaderAndIsTheAddressItPrints) {
    ProcessResult r = Serve();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The printed address names index.html itself, and no bare "/zelto/ " address is printed.
    EXPECT_TRUE(Contains(r.output, "open http://127.0.0.1:" + std::to_string(port) + "/zelto/index.html\n")) << r.output;
    EXPECT_FALSE(Contains(r.output, "/zelto/ ")) << r.output;

    std::string page = root.Read("run/webapps/zelto/index.html");
    // Every byte is below 0x80, so accented letters must be HTML entities and the page reads right
    // whatever character set the header announces.
    for (unsigned char c : page) ASSERT_LT(c, 0x80) << page;
    EXPECT_TRUE(Contains(page, "O servi&ccedil;o web est&aacute; no ar.")) << page;
    // No meta names a character set other than the one the header announces.
    EXPECT_FALSE(Contains(page, "charset")) << page;
}

// Only the two exact older pages are replaced; a page of the user's own and an edited older page
// stay byte for byte.
TEST_F(ServeScript, StartPageOfAnOlderScriptIsReplacedAndAnyOtherPageKept) {
    struct Case {
        const char* what;
        std::string before;
        bool replaced;
    };
    std::string edited = kOldRoutesPage;
    // Replaces the 14-character "<h1>Zelto</h1>" (4 + 5 + 5 characters), so the page differs from
    // kOldRoutesPage only in its heading.
    edited.replace(edited.find("<h1>Zelto</h1>"), 14, "<h1>Loja 1</h1>");
    for (const Case& c : {Case{"list page", kOldListPage, true}, Case{"routes page", kOldRoutesPage, true},
                          Case{"own page", "<html>loja</html>", false}, Case{"edited old page", edited, false}}) {
        std::filesystem::remove_all(root / "run");
        root.Write("run/webapps/zelto/index.html", c.before);
        ProcessResult r = Serve();
        ASSERT_EQ(r.exit_code, 0) << c.what << "\n" << r.output;
        std::string page = root.Read("run/webapps/zelto/index.html");
        if (c.replaced) {
            EXPECT_TRUE(Contains(page, "O servi&ccedil;o web est&aacute; no ar.")) << c.what << "\n" << page;
        } else {
            EXPECT_EQ(page, c.before) << c.what;
        }
    }
}

TEST_F(ServeScript, PortAnotherProgramHoldsStopsItBeforeLayingOutTheFolder) {
    // SOCK_CLOEXEC keeps the listening socket out of the processes the script runs, so only this
    // test holds the port.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    // The socket keeps listening for the whole script run and is closed only after it.
    ProcessResult r = Serve();
    ::close(fd);
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_TRUE(Contains(r.output, "port " + std::to_string(port) + " on 127.0.0.1 is taken by another program; set "
                                   "ZELTO_PORT to a free port")) << r.output;
    // With no Config.ini written, the port check must have run before the folder was laid out.
    EXPECT_FALSE(root.Exists("run/Config.ini"));
}

}  // namespace
}  // namespace zelto
