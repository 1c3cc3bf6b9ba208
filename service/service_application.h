// The service application: the one service object of the process, the
// command-line switches of the service host, and the three ways a process runs:
//   INSTALL / UNINSTALL   register or remove the service with the service
//                         manager and return ("SILENT" keeps it quiet);
//   RUN                   run as the service in the foreground, as the
//                         service manager starts it: start, then serve until
//                         SIGTERM or SIGINT, then stop;
//   none of them          a process started by hand: return at once.
// Switches are matched without regard to case, with "/" or "-" in front.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "service/host_platform.h"

namespace zelto {

class TServiceApplication;

class TService {
public:
    using ControlProc = void (*)(ServiceControl);

    virtual ~TService() = default;

    const std::string& Name() const { return name_; }
    // Fails with std::invalid_argument unless the name is a valid service name
    // (letters, digits and "_", not starting with a digit).
    void SetName(const std::string& name);
    const std::string& DisplayName() const { return display_name_; }
    void SetDisplayName(const std::string& display_name) { display_name_ = display_name; }

    bool Terminated() const { return terminated_; }
    // Takes the pending control requests; with `wait`, waits for the next one first.
    void ProcessRequests(bool wait);
    // Handles one control request (the stop requests end the execute loop).
    void Controller(ServiceControl code);

    // Events, in the order the application raises them.
    virtual void ServiceCreate() {}
    virtual void ServiceStart(bool& started) { (void)started; }
    virtual void ServiceExecute();
    virtual void ServiceStop(bool& stopped) { (void)stopped; }
    // The control procedure of the process, which hands each control request to the service object.
    virtual ControlProc GetServiceController() const = 0;

private:
    std::string name_;
    std::string display_name_;
    bool terminated_ = false;
};

class TServiceApplication {
public:
    explicit TServiceApplication(std::vector<std::string> command_line);

    bool Installing() const { return install_ || uninstall_; }
    bool Uninstalling() const { return uninstall_; }
    bool RunsAsService() const { return run_ && !Installing(); }

    // Prepares the process; for a service run it blocks the stop signals before
    // any thread starts, so the execute loop alone receives them.
    void Initialize();
    // Takes the service object and raises its creation event. A failure in the
    // event is reported on standard error and swallowed: the process goes on.
    TService& CreateService(std::unique_ptr<TService> service);
    TService* Service() const { return service_.get(); }
    // Installs, removes or runs the service as the switches say, or returns at once.
    void Run();
    // 0, or 1 when the service failed to start (a service run ends with it).
    int ExitCode() const { return exit_code_; }

private:
    void Install();
    void Uninstall();
    void RunService();
    void Message(const std::string& text, bool failure) const;

    bool install_ = false;
    bool uninstall_ = false;
    bool silent_ = false;
    bool run_ = false;
    int exit_code_ = 0;
    std::unique_ptr<TService> service_;
};

// True when an item after the first equals the switch name, with "/" or "-"
// in front, without regard to case.
bool FindServiceSwitch(const std::vector<std::string>& command_line, std::string_view name);

// The one application object of the process, set while the entry runs.
TServiceApplication* Application();
void SetApplication(TServiceApplication* application);

}  // namespace zelto
