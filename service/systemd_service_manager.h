// The service manager of a Linux machine: systemd, driven through systemctl.
// A service is the unit "NAME.service"; installing writes it into
// /etc/systemd/system, for the service's own system user (service_account.h).
// Listing needs systemd to run the machine; changes also need root.
#pragma once

#include <string>

#include "service/service_manager.h"

namespace zelto {

class SystemdServiceManager : public ServiceManager {
public:
    std::optional<std::vector<ServiceEntry>> ListServices() override;
    void Install(const ServiceDefinition& service) override;
    void Start(const std::string& name) override;
    void Remove(const std::string& name) override;

    // Parsers of systemctl's plain listings, open for tests.
    // "NAME.service STATE [PRESET]" lines; masked units and templates left out.
    static std::vector<ServiceEntry> ParseUnitFiles(const std::string& listing);
    // "NAME.service LOAD ACTIVE SUB DESCRIPTION" lines; units that are not found or masked left out.
    static std::vector<ServiceEntry> ParseUnits(const std::string& listing);
};

}  // namespace zelto
