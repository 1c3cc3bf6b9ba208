// scripts/db.sh's choice of the private server's port, run on a data folder
// of its own with no server: a port another program holds is refused at once
// when asked for by name, and passed over otherwise, and the port taken is
// the one every later command reports; `pid` names only a running server.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "service/process_runner.h"
#include "tests/support/temp_folder.h"

namespace zelto {
namespace {

// Another program's server: a socket listening on 127.0.0.1.
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("cannot listen");
        port_ = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DbScript : public ::testing::Test {
protected:
    // db.sh COMMAND on the test's data folder; `port` set as ZELTO_DB_PORT unless empty.
    ProcessResult Db(const std::string& command, const std::string& port = "") const {
        std::vector<std::string> argv = {"env", "-u", "ZELTO_DB_PORT", "ZELTO_DB_DIR=" + dir.Path()};
        if (!port.empty()) argv.push_back("ZELTO_DB_PORT=" + port);
        for (std::string word : {"sh", "-c", "exec bash \"$0\" \"$1\" 2>&1", ZELTO_SOURCE_DIR "/scripts/db.sh"})
            argv.push_back(word);
        argv.push_back(command);
        return RunProcess(argv);
    }
    void Remember(int port) const { dir.Write("my.cnf", "[client]\nport=1\n\n[mysqld]\nport=" + std::to_string(port) + "\n"); }

    test::TempFolder dir;
};

TEST_F(DbScript, PortAskedForByNameButTakenFailsAtOnceNamingTheSetting) {
    Listener other;
    auto start = std::chrono::steady_clock::now();
    ProcessResult r = Db("start", std::to_string(other.Port()));
    EXPECT_EQ(r.exit_code, 1) << r.output;
    // At once: not after the 30 s the script gives a server to start.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(Contains(r.output, "port " + std::to_string(other.Port()) + " on 127.0.0.1 is taken")) << r.output;
    EXPECT_TRUE(Contains(r.output, "set ZELTO_DB_PORT to a free port")) << r.output;
    EXPECT_FALSE(dir.Exists("data/mysql")) << "nothing is set up for a server that cannot start";

    for (const char* bad : {"abc", "0", "70000", "33061x"}) {
        r = Db("port", bad);
        EXPECT_EQ(r.exit_code, 2) << bad << "\n" << r.output;
        EXPECT_TRUE(Contains(r.output, "ZELTO_DB_PORT must be a TCP port number")) << r.output;
    }
}

TEST_F(DbScript, RememberedPortTakenByAnotherProgramIsPassedOverAndTheNewOneRemembered) {
    Listener other;
    Remember(other.Port());
    ProcessResult r = Db("port");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(Contains(r.output, "port " + std::to_string(other.Port()) + " on 127.0.0.1 is taken")) << r.output;
    std::string chosen = r.output.substr(r.output.find_last_of('\n', r.output.size() - 2) + 1);
    chosen.pop_back();
    ASSERT_FALSE(chosen.empty()) << r.output;
    EXPECT_NE(chosen, std::to_string(other.Port()));

    // Every later command, with no setting, reports the port taken.
    EXPECT_TRUE(Contains(dir.Read("my.cnf"), "[mysqld]\n")) << dir.Read("my.cnf");
    EXPECT_TRUE(Contains(dir.Read("my.cnf"), "\nport=" + chosen + "\n")) << dir.Read("my.cnf");
    r = Db("env");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(Contains(r.output, " ZELTO_DB_PORT=" + chosen + " ")) << r.output;
    EXPECT_FALSE(Contains(r.output, "taken")) << r.output;
    r = Db("port");
    EXPECT_EQ(r.output, chosen + "\n");
}

TEST_F(DbScript, FreeRememberedPortIsKeptAndASettingReplacesIt) {
    int free_port;
    {
        Listener probe;
        free_port = probe.Port();
    }
    Remember(free_port);
    ProcessResult r = Db("port");
    EXPECT_EQ(r.output, std::to_string(free_port) + "\n");
    int other_free;
    {
        Listener probe;
        other_free = probe.Port();
    }
    r = Db("port", std::to_string(other_free));
    EXPECT_EQ(r.output, std::to_string(other_free) + "\n");
    r = Db("env");
    EXPECT_TRUE(Contains(r.output, " ZELTO_DB_PORT=" + std::to_string(other_free) + " ")) << r.output;
}

// The benchmarks pin the server `pid` names: a pid file left in a folder whose
// server is not running names no server.
TEST_F(DbScript, PidOfAFolderWhoseServerIsNotRunningFails) {
    dir.Write("mysqld.pid", "12345\n");
    ProcessResult r = Db("pid");
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_TRUE(Contains(r.output, "db: the private MariaDB in " + dir.Path())) << r.output;
    EXPECT_FALSE(Contains(r.output, "12345")) << r.output;
}

}  // namespace
}  // namespace zelto
