/*
 * Builds the machine's HostPlatform once, on first use, from function-local statics, and lets Host
 * return either it or the table a ScopedHostPlatform put in place. A scoped table fills its empty
 * parts from the table in use before it, so scopes nest and must end in reverse order of creation.
 * The signal source turns the blocked stop signals into control requests.
 */
#include "service/host_platform.h"

#include <signal.h>
#include <systemd/sd-daemon.h>

#include <cerrno>
#include <memory>

#include "service/batch_files.h"
#include "service/service_database.h"
#include "service/service_manager.h"
#include "service/web_server_guardian.h"
#include "util/log.h"

namespace zelto {

namespace {

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

HostPlatform& MachinePlatform() {
    // Statics are initialized on the first call only, so OpenMachineServiceManager runs once, when
    // the table is first needed.
    static std::unique_ptr<ServiceManager> manager = OpenMachineServiceManager();
    static DetachedBatchShell shell;
    static SignalControlSource controls;
    static HostPlatform table = [] {
        HostPlatform t;
        t.manager = manager.get();
        t.shell = &shell;
        t.controls = &controls;
        t.write_log = [](std::string_view text) { WriteLog(text); };
        // Without a service manager waiting for it (no NOTIFY_SOCKET) this does nothing.
        t.notify = [](const std::string& state) { ::sd_notify(0, state.c_str()); };
        t.start_web_server = StartWebServer;
        t.free_web_server = FreeWebServer;
        t.web_server_deafness = WebServerDeafness;
        t.open_shared_connection = OpenServiceConnection;
        t.close_shared_connection = CloseServiceConnection;
        return t;
    }();
    return table;
}

// Null while no ScopedHostPlatform is alive; Host then falls back to the machine table.
HostPlatform* current = nullptr;

}  // namespace

void SignalControlSource::BlockStopSignals() {
    sigset_t set = StopSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

ServiceControl SignalControlSource::Next(bool wait) {
    sigset_t set = StopSignals();
    int signal = -1;
    if (wait) {
        // Retries until sigwait returns 0, which it does once one of the three signals is pending.
        while (::sigwait(&set, &signal) != 0) {
        }
    } else {
        timespec zero{};
        // A zero timeout only polls: with nothing pending it returns -1, which maps to None.
        signal = ::sigtimedwait(&set, nullptr, &zero);
    }
    if (signal == SIGTERM || signal == SIGINT) return ServiceControl::Stop;
    // SIGHUP is taken from the pending set but yields None, so it never stops the service.
    return ServiceControl::None;
}

HostPlatform& Host() { return current != nullptr ? *current : MachinePlatform(); }

ScopedHostPlatform::ScopedHostPlatform(HostPlatform replacement) : previous_(current), table_(std::move(replacement)) {
    // The nearest enclosing replacement, or else the machine table, supplies every part left null
    // or empty.
    HostPlatform& base = previous_ != nullptr ? *previous_ : MachinePlatform();
    if (table_.manager == nullptr) table_.manager = base.manager;
    if (table_.shell == nullptr) table_.shell = base.shell;
    if (table_.controls == nullptr) table_.controls = base.controls;
    if (!table_.write_log) table_.write_log = base.write_log;
    if (!table_.notify) table_.notify = base.notify;
    if (!table_.start_web_server) table_.start_web_server = base.start_web_server;
    if (!table_.free_web_server) table_.free_web_server = base.free_web_server;
    if (!table_.web_server_deafness) table_.web_server_deafness = base.web_server_deafness;
    if (!table_.open_shared_connection) table_.open_shared_connection = base.open_shared_connection;
    if (!table_.close_shared_connection) table_.close_shared_connection = base.close_shared_connection;
    current = &table_;
}

ScopedHostPlatform::~ScopedHostPlatform() { current = previous_; }

}  // namespace zelto
