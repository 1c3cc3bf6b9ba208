// Runs the real service executable from a temporary program folder, with the
// folder stand-in for the service manager, so that no test touches systemd.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/web/http/raw_client.h"
#include "util/text.h"

extern char** environ;

namespace zelto::test {

class ServiceFolder {
public:
    ServiceFolder() {
        std::filesystem::copy_file(ZELTO_SERVICE_EXECUTABLE, folder / "ZeltoWebServerSvc");
        std::filesystem::create_directory(folder / "services");
    }
    ~ServiceFolder() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // A bind file that stops the assembly, so that a run about installation
    // does not listen (on the default port 8999 that other programs may use).
    void DoNotListen() const { folder.Write("bind.txt", "127.0.0.1\r\n127.0.0.1\r\n"); }

    // Starts the executable with the arguments; standard output and error go to files of the folder.
    void Start(const std::vector<std::string>& arguments = {}) {
        std::vector<std::string> words = {folder / "ZeltoWebServerSvc"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text;
        for (char** e = environ; *e != nullptr; ++e)
            if (!std::string(*e).starts_with("ZELTO_SERVICE_MANAGER_DIR=") &&
                !std::string(*e).starts_with("NOTIFY_SOCKET="))
                env_text.emplace_back(*e);
        env_text.push_back("ZELTO_SERVICE_MANAGER_DIR=" + (folder / "services"));
        for (const auto& e : extra_environment) env_text.push_back(e);
        std::vector<char*> envp;
        for (auto& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (folder / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (folder / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("could not start the service executable");
    }

    // Waits for the process to end and returns its exit code (-1 when killed).
    // A process that hangs is killed after a minute rather than holding the suite.
    int Wait() {
        int status = 0;
        for (int i = 0; i < 6000; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
    }
    bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

    int Run(const std::vector<std::string>& arguments = {}) {
        Start(arguments);
        return Wait();
    }

    void Signal(int signal) const { ::kill(pid_, signal); }
    pid_t Pid() const { return pid_; }

    // The lines of every day's log file, the oldest day first (a run may cross
    // midnight), read back from the ANSI code page.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& file : std::filesystem::directory_iterator(folder / "logWebService", ec))
            names.push_back(file.path().filename().string());
        std::sort(names.begin(), names.end());  // yyyymmdd.log: as the days
        std::vector<std::string> lines;
        for (const std::string& name : names) {
            std::string text = AnsiToUtf8(folder.Read("logWebService/" + name));
            size_t start = 0;
            for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
                lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }

    // The recorded actions of the stand-in service manager, once `done` holds for them.
    // The batch files run detached, so there is nothing to wait on but the log.
    std::string WaitForActions(const std::function<bool(const std::string&)>& done) const {
        std::string actions;
        http::test::Eventually(
            [&] {
                actions = folder.Read("services/actions.log");
                return done(actions);
            },
            std::chrono::seconds(60));
        return actions;
    }

    TempFolder folder;
    std::vector<std::string> extra_environment;  // NAME=value items for the next Start

private:
    pid_t pid_ = -1;
};

// The text after "yyyy-mm-dd hh:nn:ss - ", or the line itself when it has no such stamp.
inline std::string LogText(const std::string& line) { return line.size() > 22 ? line.substr(22) : line; }

}  // namespace zelto::test
