// The installation batch files "SvcInstall.bat" and "SvcUninstall.bat" and
// what runs them.
//
// The files keep the form the store's Windows machines use (CR LF lines, "sc"
// commands, the ".exe" program line) so that one program folder serves both.
// On Linux a small interpreter of ours runs them: it understands exactly the
// lines this program writes and maps them onto the service manager.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelto {

class ServiceManager;

inline constexpr std::string_view kInstallBatchFile = "SvcInstall.bat";
inline constexpr std::string_view kUninstallBatchFile = "SvcUninstall.bat";
// The program the installation batch file runs, as the Windows machines name it.
inline constexpr std::string_view kServiceExecutableName = "ZeltoWebServerSvc.exe";
inline constexpr std::string_view kInstallArguments = " /install /silent";

// Opens a file the way the desktop shell does ("open" verb): starts it and
// returns at once, without waiting for it or checking what it did.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void Open(const std::string& file) = 0;
};

// Starts each batch file in a detached process of this executable
// (`kRunBatchSwitch`), which runs the lines the file holds when it is opened.
// Batch files opened by one process run one after
// another, in the order opened, so a removal and the installation that
// follows it never overlap; the opening process waits for none of them.
class DetachedBatchShell : public Shell {
public:
    DetachedBatchShell();
    ~DetachedBatchShell() override;
    void Open(const std::string& file) override;

private:
    int previous_done_fd_ = -1;  // closes when the batch run opened last has ended
};

// The first command-line item with which this executable runs a batch file:
// ZeltoWebServerSvc --run-batch FILE [--after-fd FD] --done-fd FD, the
// lines of FILE on standard input.
inline constexpr std::string_view kRunBatchSwitch = "--run-batch";

// One line of a batch file as the interpreter understands it.
struct BatchCommand {
    enum class Kind { Unknown, InstallService, StartService, DeleteService };
    Kind kind = Kind::Unknown;
    std::string argument;  // the service name, or the program path of an install line
};

BatchCommand ParseBatchLine(std::string_view line);

// Runs the lines of a batch file in order against the manager. Like the
// Windows command interpreter it goes on after a line that fails and reports
// nothing; unknown lines do nothing. An install line installs the service
// that the program of that line would install: the name of its folder's
// Config.ini, run by the executable of that folder (or `fallback_executable`
// when the folder holds none).
void RunBatchFile(const std::string& path, ServiceManager& manager, const std::string& fallback_executable);
void RunBatchText(const std::string& text, ServiceManager& manager, const std::string& fallback_executable);

// The batch-run mode of main: waits for the run started before it when
// "--after-fd" names one, then runs the lines of standard input. Returns the exit code.
int RunBatchCommandLine(const std::vector<std::string>& args);

}  // namespace zelto
