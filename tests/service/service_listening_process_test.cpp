// The service run as the service manager runs it, on a real database: where
// it listens, what it serves, how it stops.
#include <gtest/gtest.h>
#include <signal.h>

#include "lowered_file_limit.h"
#include "network_probe.h"
#include "service_process.h"
#include "tests/support/test_database.h"
#include "util/cipher.h"

namespace zelto {
namespace {

using test::LogText;
using test::ServiceFolder;

class ListeningTest : public ::testing::Test {
protected:
    // One test database serves the whole suite. It is created before the first test and deleted
    // after the last, and the pointer is reset so nothing uses it afterwards.
    static void SetUpTestSuite() { database = new test::TestDatabase("service", true); }
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
    }

    // A program folder for a service of that name, installed already, with a
    // static index page and Config.ini for the test database on a free port.
    void Prepare(ServiceFolder& service, bool installed = true) {
        // Takes a new free port for each prepared service; the `port` field is what the later
        // probes use, so it always belongs to the last service prepared.
        port = test::FreePort();
        const auto& s = database->Server();
        // Two PORTA keys in separate sections: [WEBSERVER] holds the service's listening port,
        // [DADOS] the database server's port. The password is stored encoded with XorCipherText
        // under the fixed key.
        service.folder.Write("Config.ini", "[WEBSERVER]\r\nPORTA=" + std::to_string(port) + "\r\n[DADOS]\r\nHOST=" +
                                               s.host + "\r\nPORTA=" + std::to_string(s.port) + "\r\nBANCO=" +
                                               database->Name() + "\r\nUSER=" + s.user +
                                               "\r\nSENHA=" + XorCipherText(s.password, "Q-RUVNO") + "\r\n");
        service.folder.Write("webapps/zelto/index.html", "<html>loja</html>");
        // An empty unit file under services/ is enough for the service to count as installed.
        // Without it, the run installs itself and logs that (see the last test).
        if (installed) service.folder.Write("services/ZeltoWebServer.service", "");
    }

    // Starts the service run and waits until it reports itself ready.
    void StartService(ServiceFolder& service, test::NotifySocket& notify) {
        // Replaces any earlier extra environment with just NOTIFY_SOCKET, so the service reports
        // to this test's socket.
        service.extra_environment = {notify.Environment()};
        service.Start({"/run"});
        // The alive check ends the minute-long wait early if the process exits before READY=1, and
        // the failure message shows its stderr.txt.
        ASSERT_TRUE(notify.WaitFor("READY=1", [&] { return service.Running(); }))
            << service.folder.Read("stderr.txt");
    }

    static test::TestDatabase* database;
    int port = 0;
};

test::TestDatabase* ListeningTest::database = nullptr;

TEST_F(ListeningTest, ServesTheStaticRootOn127001AndStopsOnSigterm) {
    ServiceFolder service;
    Prepare(service);
    test::NotifySocket notify(service.folder / "notify.sock");
    StartService(service, notify);

    EXPECT_TRUE(test::Accepts("127.0.0.1", port));
    // Without a bind file, only the IPv4 loopback listens.
    EXPECT_FALSE(test::Accepts("::1", port));
    std::string answer = test::HttpGet(port, "/zelto/index.html");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_NE(answer.find("<html>loja</html>"), std::string::npos);

    // A client that keeps its connection open without asking anything does not hold up the stop.
    test::IdleConnection idle(port);
    EXPECT_TRUE(idle.Connected());
    // SIGTERM is an orderly stop: exit 0, a STOPPING=1 report and a closed port, despite the idle
    // client.
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(), 0);
    // The STOPPING=1 datagram is still queued on the socket after the exit, so WaitFor finds it at
    // once.
    EXPECT_TRUE(notify.WaitFor("STOPPING=1"));
    EXPECT_FALSE(test::Accepts("127.0.0.1", port));
    // An installed service that starts and stops normally leaves no log folder and no install
    // batch.
    EXPECT_FALSE(service.folder.Exists("logWebService"));
    EXPECT_FALSE(service.folder.Exists("SvcInstall.bat"));
}

TEST_F(ListeningTest, BindFileNamesTheListeningAddresses) {
    struct Case {
        const char* bind;
        bool on_ipv4_loopback;
        bool on_ipv6_loopback;
    };
    // One address per line. A blank line or an empty file falls back to 127.0.0.1. Any address
    // listed twice stops the listener assembly, so nothing listens, yet the process still runs and
    // logs nothing.
    for (const Case& c : {Case{"127.0.0.1\r\n::1\r\n", true, true}, Case{"::1\r\n", false, true},
                          Case{"\r\n", true, false}, Case{"", true, false},
                          Case{"127.0.0.1\r\n127.0.0.1\r\n", false, false},
                          Case{"::1\r\n127.0.0.1\r\n::1\r\n", false, false}}) {
        ServiceFolder service;
        Prepare(service);
        // Written after Prepare and before the start, so the service reads it on startup.
        service.folder.Write("bind.txt", c.bind);
        test::NotifySocket notify(service.folder / "notify.sock");
        StartService(service, notify);
        EXPECT_EQ(test::Accepts("127.0.0.1", port), c.on_ipv4_loopback) << c.bind;
        EXPECT_EQ(test::Accepts("::1", port), c.on_ipv6_loopback) << c.bind;
        // A bind file that stops the assembly leaves the process running, without a log line.
        EXPECT_TRUE(service.Running()) << c.bind;
        service.Signal(SIGTERM);
        EXPECT_EQ(service.Wait(), 0) << c.bind;
        EXPECT_FALSE(service.folder.Exists("logWebService")) << c.bind;
    }
}

TEST_F(ListeningTest, RunsWithTheHardLimitOfOpenFilesWhateverSoftLimitItIsHanded) {
    const rlim_t hard = test::OpenFileLimit().rlim_max;
    // The check needs a hard limit above 256, so that a raise from 256 can be seen.
    if (hard <= 256) GTEST_SKIP() << "a hard limit of " << hard << " leaves no room below it";
    ServiceFolder service;
    Prepare(service);
    service.DoNotListen();
    test::NotifySocket notify(service.folder / "notify.sock");
    {
        // The soft limit of 256 is lowered only around Start, so the child inherits it while this
        // process gets its own limit back when the block ends.
        test::LoweredSoftFileLimit handed(256);
        service.extra_environment = {notify.Environment()};
        service.Start({"/run"});
    }
    ASSERT_TRUE(notify.WaitFor("READY=1", [&] { return service.Running(); })) << service.folder.Read("stderr.txt");
    rlimit running{};
    // With a null new limit, prlimit only reads the child's current limits.
    ASSERT_EQ(::prlimit(service.Pid(), RLIMIT_NOFILE, nullptr, &running), 0);
    EXPECT_EQ(running.rlim_cur, hard);
    EXPECT_EQ(running.rlim_max, hard);
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(), 0);
}

// A service that is not installed installs itself during the run and logs one line. SIGINT stops
// it just as SIGTERM does, with exit 0, and the install batch is left in the folder.
TEST_F(ListeningTest, StopOfAServiceThatIsNotInstalledLogsTheInstallationWhole) {
    ServiceFolder service;
    Prepare(service, false);
    test::NotifySocket notify(service.folder / "notify.sock");
    StartService(service, notify);
    service.Signal(SIGINT);
    EXPECT_EQ(service.Wait(), 0);
    auto lines = service.LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(LogText(lines[0]), "Instalando Serviço ZeltoWebServer");
    // Reads the first entry in logWebService, whatever its name.
    std::string log = service.folder.Read("logWebService/" +
                                          std::filesystem::directory_iterator(service.folder / "logWebService")
                                              ->path()
                                              .filename()
                                              .string());
    // The trailing CRLF shows the log line was written complete before the process ended.
    EXPECT_TRUE(log.ends_with("\r\n"));
    EXPECT_TRUE(service.folder.Exists("SvcInstall.bat"));
}

}  // namespace
}  // namespace zelto
