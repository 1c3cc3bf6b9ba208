// A service manager that keeps its services as unit files in a folder and
// records every action in "actions.log" there: the manager of machines and
// test runs that must not touch systemd. A service exists while its unit file
// "NAME.service" lies in the folder.
#pragma once

#include <string>

#include "service/service_manager.h"

namespace zelto {

class FolderServiceManager : public ServiceManager {
public:
    explicit FolderServiceManager(std::string folder);

    std::optional<std::vector<ServiceEntry>> ListServices() override;
    void Install(const ServiceDefinition& service) override;
    void Start(const std::string& name) override;
    void Remove(const std::string& name) override;

    // Path of the unit file of a service.
    std::string UnitPath(const std::string& name) const;

private:
    void Record(const std::string& line);

    std::string folder_;
};

}  // namespace zelto
