#include "util/detached_process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/temp_folder.h"
#include "tests/web/http/raw_client.h"

namespace zelto {
namespace {

using test::TempFolder;

struct ProcessStat {
    char state = '?';
    long parent = 0;
    long session = 0;
};

// Fields of /proc/<pid>/stat after the command name, which may hold blanks
// and parentheses itself.
bool ReadStat(long pid, ProcessStat& stat) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    long group = 0;
    return static_cast<bool>(fields >> stat.state >> stat.parent >> group >> stat.session);
}

// Children of this test process that ended and were never waited for.
int ZombieChildren() {
    int zombies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        ProcessStat stat;
        if (ReadStat(std::stol(name), stat) && stat.parent == ::getpid() && stat.state == 'Z') ++zombies;
    }
    return zombies;
}

// Polls for a file a started program writes (it runs on its own, so there is
// nothing to wait on); bounded so a program that never starts fails the test.
bool WaitForFile(const std::string& path) {
    return http::test::Eventually([&] { return std::filesystem::exists(path); }, std::chrono::seconds(30));
}

TEST(StartDetached, RunsOnItsOwnAndReturnsBeforeTheProgramEnds) {
    TempFolder folder;
    // A descriptor the service would leak into the program, and a blocked
    // signal it would pass on, unless the start clears both.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);

    // Relative names: the program runs in the working folder given. It stays
    // until the test creates "go", so the start must return before its end.
    const std::string script =
        // The shell's own mask, read by a built-in: while the shell waits
        // for a command it runs, it blocks every signal itself.
        "while read -r k v; do [ \"$k\" = SigBlk: ] && m=$v; done < /proc/self/status; echo $m > mask; "
        "echo $$ > pid.part && mv pid.part pid; "
        // Looked at before any redirection of the shell's own streams.
        "s=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); "
        "l=closed; [ -e /proc/$$/fd/" + std::to_string(leaked) + " ] && l=open; "
        "echo \"$s\" > streams; echo $l > leaked; "

        "while [ ! -e go ]; do sleep 0.01; done; "
        "echo \"$0|$1\" > args; echo done > done";
    const bool started = StartDetached("/bin/sh", {"-c", script, "first", "second arg"}, folder.Path());
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(leaked);
    ASSERT_TRUE(started);

    ASSERT_TRUE(WaitForFile(folder / "pid"));
    const long pid = std::stol(folder.Read("pid"));
    ProcessStat program;
    ASSERT_TRUE(ReadStat(pid, program));
    EXPECT_NE(program.parent, ::getpid()) << "the program must not stay a child of the service";
    EXPECT_NE(program.session, ::getsid(0)) << "the program must leave the service's session";
    EXPECT_EQ(ZombieChildren(), 0) << "the intermediate child must be reaped";
    EXPECT_FALSE(std::filesystem::exists(folder / "done")) << "the program ended before the start returned";

    test::WriteFileBytes(folder / "go", "");
    ASSERT_TRUE(WaitForFile(folder / "done"));
    EXPECT_EQ(folder.Read("args"), "first|second arg\n");
    EXPECT_EQ(folder.Read("streams"), "/dev/null\n/dev/null\n/dev/null\n");
    EXPECT_EQ(folder.Read("leaked"), "closed\n");
    EXPECT_EQ(folder.Read("mask"), "0000000000000000\n");
    // Once the program has ended, nothing of it lingers among our children.
    EXPECT_TRUE(http::test::Eventually([&] { return !ReadStat(pid, program) || program.state == 'Z'; },
                                       std::chrono::seconds(30)))
        << "the program did not end after it wrote its last file";
    EXPECT_EQ(ZombieChildren(), 0);
}

TEST(StartDetached, ProgramThatCannotStartGivesFalse) {
    TempFolder folder;
    folder.Write("not-executable", "#!/bin/sh\necho ran > ran\n");
    folder.Write("sub/.keep", "");
    struct Case {
        std::string path;
        std::string working_folder;
    } cases[] = {
        {folder / "missing", ""},
        {folder / "not-executable", ""},
        {folder / "sub", ""},
        {"/bin/sh", folder / "no-such-folder"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(StartDetached(c.path, {"-c", "echo ran > " + folder / "ran"}, c.working_folder)) << c.path;
        EXPECT_EQ(ZombieChildren(), 0) << c.path;
    }
    EXPECT_FALSE(folder.Exists("ran"));
}

}  // namespace
}  // namespace zelto
