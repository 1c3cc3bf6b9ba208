#include "service/program_entry.h"

#include <memory>

#include "service/batch_files.h"
#include "service/host_platform.h"
#include "service/service_application.h"
#include "service/service_installation.h"
#include "service/service_settings.h"
#include "service/web_server_guardian.h"
#include "util/command_line.h"

namespace zelto {

std::string WindowsServiceName;
std::string WebServerName;

namespace {

void InstallOwnService() {
    InstallService(std::string(kServiceExecutableName), WindowsServiceName);
    Host().write_log("Instalando Serviço " + WindowsServiceName);
}

}  // namespace

int RunProgramEntry() {
    TServiceApplication application(CommandLineItems());
    SetApplication(&application);
    int exit_code = 0;
    try {
        ServiceNames names = ReadServiceNames(ExeFolder());
        WindowsServiceName = names.service_name;
        WebServerName = names.web_server_name;

        application.Initialize();
        TService& service = application.CreateService(std::make_unique<TZeltoWebServer>());

        if (!WebServerName.empty()) WindowsServiceName = WebServerName;
        service.SetName(WindowsServiceName);
        service.SetDisplayName(kDisplayNamePrefix + WindowsServiceName);

        application.Run();
        exit_code = application.ExitCode();

        if (ServiceExists(kGuardianServiceName)) UninstallService(kGuardianServiceName);
        // A removal asked for stays a removal: the service it took away is
        // not installed (and started) again by the same process.
        if (!application.Uninstalling()) {
            if (HasCommandLineSwitch("-reisnstall")) {
                UninstallService(WindowsServiceName);
                InstallOwnService();
            }
            // The batch files run detached: this sees the manager as it is now.
            if (!ServiceExists(WindowsServiceName)) InstallOwnService();
        }
    } catch (const std::exception& e) {
        try {
            Host().write_log(std::string("Erro: ") + e.what());
        } catch (const std::exception&) {
            // Nowhere left to report it.
        }
        exit_code = 1;
    }
    // A process that did not run as the service still serves until here; the
    // server ends with it, letting the requests in flight finish.
    Host().free_web_server();
    SetApplication(nullptr);
    return exit_code;
}

}  // namespace zelto
