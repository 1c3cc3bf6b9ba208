#include "util/detached_process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace zelto {

namespace {

// Descriptors 0 to 2 are about to be replaced by /dev/null in the program; a
// descriptor the start still needs must not sit there (a service started
// with its standard streams closed gets them from open and pipe).
bool MoveAboveStandardStreams(int& fd) {
    if (fd > 2) return true;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    fd = moved;
    return moved >= 0;
}

// The program's failure to start, told to the service through the report
// pipe. Only async-signal-safe calls from here on: the service has other
// threads, whose locks the forked copy may hold forever.
[[noreturn]] void ReportAndExit(int report_fd, int error) {
    while (::write(report_fd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

[[noreturn]] void ExecProgram(const char* path, char* const* argv, const char* working_folder, int null_fd,
                              int report_fd, int max_fd) {
    // Exec keeps ignored signals ignored and the blocked ones blocked; the
    // service ignores some and blocks its stop signals, which the program
    // must not inherit.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &default_action, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    for (int target = 0; target <= 2; ++target)
        if (::dup2(null_fd, target) < 0) ReportAndExit(report_fd, errno);
    if (working_folder != nullptr && ::chdir(working_folder) != 0) ReportAndExit(report_fd, errno);

    // Sockets and files the service holds open (its listening ports among
    // them) must not live on in the program. The report pipe is closed by
    // the exec itself, which tells the service that the start succeeded.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd < max_fd; ++fd)
            if (fd != report_fd) ::close(fd);
    }
    ::execv(path, argv);
    ReportAndExit(report_fd, errno);
}

void CloseAll(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
}

}  // namespace

bool StartDetached(const std::string& path, const std::vector<std::string>& args,
                   const std::string& working_folder) {
    // Everything the forked copies use is made here, before the fork.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const char* folder = working_folder.empty() ? nullptr : working_folder.c_str();
    long open_max = ::sysconf(_SC_OPEN_MAX);
    const int max_fd = open_max > 0 && open_max < 65536 ? static_cast<int>(open_max) : 65536;

    int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) return false;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(null_fd);
        return false;
    }
    if (!MoveAboveStandardStreams(null_fd) || !MoveAboveStandardStreams(report[0]) ||
        !MoveAboveStandardStreams(report[1])) {
        CloseAll({null_fd, report[0], report[1]});
        return false;
    }

    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves the service's session and ends at once; the
        // grandchild is then nobody's child in the service (the system
        // adopts it), so its end leaves no zombie here.
        ::close(report[0]);
        if (::setsid() < 0) ReportAndExit(report[1], errno);
        const pid_t grandchild = ::fork();
        if (grandchild < 0) ReportAndExit(report[1], errno);
        if (grandchild > 0) ::_exit(0);
        ExecProgram(path.c_str(), argv.data(), folder, null_fd, report[1], max_fd);
    }
    ::close(report[1]);
    ::close(null_fd);
    if (child < 0) {
        ::close(report[0]);
        return false;
    }

    // The pipe ends when the program has started (exec closes it) or brings
    // the error that stopped it; either comes long before the program ends.
    int error = 0;
    size_t got = 0;
    while (got < sizeof error) {
        ssize_t n = ::read(report[0], reinterpret_cast<char*>(&error) + got, sizeof error - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(report[0]);
    // A service that ignores SIGCHLD has the child reaped for it (ECHILD).
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return got == 0;
}

}  // namespace zelto
