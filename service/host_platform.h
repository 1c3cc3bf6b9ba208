// What the service host needs from the machine and from the other layers, in
// one replaceable table: the service manager, the shell that opens batch
// files, the log, where stop requests come from, the readiness notice to the
// service manager, and the service's work on the web server and the database.
// The program uses the machine's parts; tests put in their own and watch.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zelto {

class ServiceManager;
class Shell;

// Requests that reach a running service from its manager.
enum class ServiceControl { None, Stop, Shutdown };

class ServiceControlSource {
public:
    virtual ~ServiceControlSource() = default;
    // The next request; with `wait` blocks until one comes, otherwise None when none is pending.
    virtual ServiceControl Next(bool wait) = 0;
};

// SIGTERM (the manager's stop) and SIGINT (Ctrl+C in a terminal) as stop
// requests. The signals must be blocked in every thread (BlockStopSignals,
// before the first thread starts) so that only this source takes them.
class SignalControlSource : public ServiceControlSource {
public:
    ServiceControl Next(bool wait) override;
    static void BlockStopSignals();
};

struct HostPlatform {
    ServiceManager* manager = nullptr;
    Shell* shell = nullptr;
    ServiceControlSource* controls = nullptr;
    std::function<void(std::string_view)> write_log;
    // A state line for the service manager ("READY=1", "STOPPING=1").
    std::function<void(const std::string&)> notify;
    // The service's work on the other layers.
    std::function<void()> start_web_server;
    std::function<void()> free_web_server;
    // Why the started web server listens on no endpoint at all (every one
    // failed to bind); empty while one listens.
    std::function<std::string()> web_server_deafness;
    std::function<void()> open_shared_connection;
    std::function<void()> close_shared_connection;
};

// The table in use: the machine's parts unless a test replaced it.
HostPlatform& Host();

// Puts another table in place for its lifetime; parts left empty keep the machine's.
class ScopedHostPlatform {
public:
    explicit ScopedHostPlatform(HostPlatform replacement);
    ~ScopedHostPlatform();
    ScopedHostPlatform(const ScopedHostPlatform&) = delete;
    ScopedHostPlatform& operator=(const ScopedHostPlatform&) = delete;

private:
    HostPlatform* previous_;
    HostPlatform table_;
};

}  // namespace zelto
