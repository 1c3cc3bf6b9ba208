/*
 * Runs installation batch files in detached copies of this executable and interprets their lines.
 * Open snapshots the file into a pipe that becomes the run's standard input, then double-forks and
 * execs with kRunBatchSwitch, and RunBatchCommandLine is that run's entry. Runs opened by one
 * shell are chained: each holds a pipe's write end at fd 4 until it exits, and the next run reads
 * the matching read end at fd 3 to end of file first. ParseBatchLine turns each line into a
 * BatchCommand, and RunBatchText applies it to the ServiceManager, swallowing each failure.
 */
#include "service/batch_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "service/process_runner.h"
#include "service/service_manager.h"
#include "service/service_settings.h"
#include "util/text.h"

namespace zelto {

namespace {

// Shared by every DetachedBatchShell, so reading the file, forking and handing on
// previous_done_fd_ happen one Open at a time.
std::mutex open_mutex;

constexpr int kAfterFd = 3;  // read end: ends when the run opened before has ended
constexpr int kDoneFd = 4;   // write end: held until this run ends

std::vector<std::string> SplitBlanks(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

bool IsExecutableFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

DetachedBatchShell::DetachedBatchShell() = default;

DetachedBatchShell::~DetachedBatchShell() {
    if (previous_done_fd_ >= 0) ::close(previous_done_fd_);
}

void DetachedBatchShell::Open(const std::string& file) {
    std::lock_guard lock(open_mutex);
    // The run works on the file as it is now: the program may write the next
    // batch file of the same name before this run has read it.
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    // The snapshot travels through a pipe rather than by path: the run reads its lines from fd 0.
    int lines[2];
    // A failure before fork returns without starting a run and leaves previous_done_fd_ as it was,
    // so the next run still waits for the earlier one.
    if (::pipe2(lines, O_CLOEXEC) != 0) return;
    // A batch file of this program is a few lines; the pipe holds it whole.
    ssize_t written = ::write(lines[1], text.data(), text.size());
    ::close(lines[1]);
    int done[2];
    if (written != static_cast<ssize_t>(text.size()) || ::pipe2(done, O_CLOEXEC) != 0) {
        ::close(lines[0]);
        return;
    }

    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls, as other threads of this process may hold locks.
    std::vector<std::string> words = {"ZeltoWebServerSvc", std::string(kRunBatchSwitch), file};
    // The wait option is passed only when an earlier run of this shell exists; the first run
    // starts at once.
    if (previous_done_fd_ >= 0) {
        words.push_back("--after-fd");
        words.push_back(std::to_string(kAfterFd));
    }
    words.push_back("--done-fd");
    words.push_back(std::to_string(kDoneFd));
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int previous = previous_done_fd_;

    // The child starts a new session and forks again; the middle process exits at once, so the run
    // is reparented and never waited for here.
    pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        // Copies go to 100 or above so that the dup2 calls onto 0, 3 and 4 cannot overwrite a
        // source not yet copied, e.g. a lines[0] that is fd 4.
        int input = ::fcntl(lines[0], F_DUPFD, 100);
        int after = previous >= 0 ? ::fcntl(previous, F_DUPFD, 100) : -1;
        int own = ::fcntl(done[1], F_DUPFD, 100);
        int null_fd = ::open("/dev/null", O_RDWR);
        ::dup2(input, 0);
        if (null_fd >= 0) {
            ::dup2(null_fd, 1);
            ::dup2(null_fd, 2);
        }
        if (after >= 0) {
            ::dup2(after, kAfterFd);
        } else {
            ::close(kAfterFd);
        }
        ::dup2(own, kDoneFd);
        ::close_range(kDoneFd + 1, ~0U, 0);
        // A blocked signal mask survives exec, as does an ignored SIGPIPE; the run starts with an
        // empty mask and the default SIGPIPE action.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl{};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &dfl, nullptr);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(lines[0]);
    ::close(done[1]);
    // Reaps only the middle process, which exits right after its own fork.
    if (child > 0) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (previous_done_fd_ >= 0) ::close(previous_done_fd_);
    // The new run's read end is what the next Open hands on; after a failed fork the chain
    // restarts with nothing to wait for.
    previous_done_fd_ = child > 0 ? done[0] : -1;
    if (child <= 0) ::close(done[0]);
}

BatchCommand ParseBatchLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    BatchCommand command;
    auto words = SplitBlanks(line);
    // Exactly three words starting with sc: "sc start svc" gives StartService with argument "svc";
    // any other verb stays Unknown without trying the install form.
    if (words.size() == 3 && EqualsIgnoreCaseAscii(words[0], "sc")) {
        if (EqualsIgnoreCaseAscii(words[1], "start")) command.kind = BatchCommand::Kind::StartService;
        if (EqualsIgnoreCaseAscii(words[1], "delete")) command.kind = BatchCommand::Kind::DeleteService;
        if (command.kind != BatchCommand::Kind::Unknown) command.argument = words[2];
        return command;
    }
    // "<program folder>ZeltoWebServerSvc.exe /install /silent"; the folder may hold blanks.
    if (line.size() > kInstallArguments.size() && line.ends_with(kInstallArguments)) {
        std::string_view program = line.substr(0, line.size() - kInstallArguments.size());
        size_t slash = program.find_last_of('/');
        std::string_view file = slash == std::string_view::npos ? program : program.substr(slash + 1);
        if (slash != std::string_view::npos && EqualsIgnoreCaseAscii(file, kServiceExecutableName)) {
            command.kind = BatchCommand::Kind::InstallService;
            command.argument = std::string(program);
        }
    }
    return command;
}

void RunBatchFile(const std::string& path, ServiceManager& manager, const std::string& fallback_executable) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    RunBatchText(text.str(), manager, fallback_executable);
}

void RunBatchText(const std::string& text, ServiceManager& manager, const std::string& fallback_executable) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        BatchCommand command = ParseBatchLine(line);
        try {
            switch (command.kind) {
                case BatchCommand::Kind::StartService:
                    manager.Start(command.argument);
                    break;
                case BatchCommand::Kind::DeleteService:
                    manager.Remove(command.argument);
                    break;
                case BatchCommand::Kind::InstallService: {
                    // The parser guarantees a slash, so folder is the path up to and including its
                    // last '/'.
                    std::string folder = command.argument.substr(0, command.argument.find_last_of('/') + 1);
                    // The Windows name first; the Linux build carries no ".exe".
                    std::string executable = command.argument;
                    if (!IsExecutableFile(executable)) executable = folder + "ZeltoWebServerSvc";
                    if (!IsExecutableFile(executable)) executable = fallback_executable;
                    std::string name = ReadServiceNames(folder).Effective();
                    if (!IsValidServiceName(name)) break;  // the program refuses such a name
                    manager.Install({name, kDisplayNamePrefix + name, executable, folder});
                    break;
                }
                case BatchCommand::Kind::Unknown:
                    break;
            }
        } catch (const std::exception&) {
            // A failing command does not stop the file, and nobody watches its outcome.
        }
    }
}

int RunBatchCommandLine(const std::vector<std::string>& args) {
    if (args.size() < 3) return 2;
    int after_fd = -1;
    // Items 0 to 2 are program, switch and file; options follow in name-value pairs. The file
    // itself is not read: its lines arrive on fd 0.
    for (size_t i = 3; i + 1 < args.size(); i += 2) {
        int fd = std::atoi(args[i + 1].c_str());
        if (args[i] == "--after-fd") after_fd = fd;
        // Programs this run starts must not hold the end that marks it finished.
        if (args[i] == "--done-fd") ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    if (after_fd >= 0) {
        ::fcntl(after_fd, F_SETFD, FD_CLOEXEC);
        char byte;
        for (;;) {
            // End of file comes only once every write end of the earlier run's pipe is closed,
            // i.e. when that run has exited; EINTR retries, other errors stop the wait.
            ssize_t n = ::read(after_fd, &byte, 1);
            if (n > 0 || (n < 0 && errno == EINTR)) continue;
            break;
        }
        ::close(after_fd);
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        // Reads standard input to end of file, which comes once Open has written the whole text
        // and closed its end.
        ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    auto manager = OpenMachineServiceManager();
    RunBatchText(text, *manager, RunningExecutablePath());
    return 0;
}

}  // namespace zelto
