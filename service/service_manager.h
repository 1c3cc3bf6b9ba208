// The machine's service manager as this program sees it: list the services it
// knows, install one that runs this executable, start one, remove one.
//
// On Linux the manager is systemd (one unit "NAME.service" per service). A
// stand-in that keeps the unit files in a folder of its own serves machines
// and test runs that must not touch systemd; ZELTO_SERVICE_MANAGER_DIR picks it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

struct ServiceEntry {
    std::string name;     // the key name, without ".service"
    bool active = false;  // running, starting or stopping
};

// What installing a service writes down.
struct ServiceDefinition {
    std::string name;          // key name, a valid service name
    std::string display_name;  // "Zelto - " + name
    std::string executable;    // full path of the program the service runs
    std::string folder;        // the program folder (working directory)
};

// What the machine's manager adds to a service's unit when it installs it.
struct UnitSettings {
    // The system user the service runs as, owner of what it writes; empty: root.
    std::string account;
    // The local database server's unit the service is started after ("mariadb.service"); empty: none.
    std::string database_unit;
};

class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // Every service the manager knows, or nothing when the manager cannot be
    // opened (no service manager on this machine, or no right to change it).
    virtual std::optional<std::vector<ServiceEntry>> ListServices() = 0;
    // Registers the service and marks it to start with the machine; does not start it.
    // Each of these three raises std::runtime_error when the manager refuses.
    virtual void Install(const ServiceDefinition& service) = 0;
    // Start and Remove find the service without regard to case (ResolveServiceName).
    virtual void Start(const std::string& name) = 0;
    // Stops the service when it runs, unregisters it and deletes its definition.
    virtual void Remove(const std::string& name) = 0;
};

// The name under which the manager keeps a service, found without regard to
// case as the store's Windows machines find service names; the name itself
// when the manager knows none such.
std::string ResolveServiceName(ServiceManager& manager, const std::string& name);

// Letters, digits and "_", not starting with a digit, not empty. Service names
// become unit file names, so nothing else may reach the manager.
bool IsValidServiceName(std::string_view name);

// The switch with which the unit runs the executable as the service in the foreground.
inline constexpr std::string_view kRunAsServiceSwitch = "/run";

// The unit file text that makes the service manager run `service.executable`
// as the service (Type=notify: the service reports when it is ready),
// restarted when it dies, with room for many open connections, as
// `settings.account`, after `settings.database_unit`. The service sees the
// machine read-only except its program folder, with a /tmp of its own, no
// home folders, devices, kernel settings or privileges to gain.
std::string UnitFileText(const ServiceDefinition& service, const UnitSettings& settings = {});

// The environment variable that names the stand-in manager's folder.
inline constexpr const char* kServiceManagerDirVariable = "ZELTO_SERVICE_MANAGER_DIR";

// The manager this process talks to: the stand-in when ZELTO_SERVICE_MANAGER_DIR
// is set, systemd otherwise.
std::unique_ptr<ServiceManager> OpenMachineServiceManager();

}  // namespace zelto
