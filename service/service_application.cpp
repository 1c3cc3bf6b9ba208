/*
 * Holds the process's single TServiceApplication pointer, parses the switches once in the
 * constructor, and drives a service object through its events. Run picks install, uninstall or a
 * service run. A service run raises start, sends READY=1, lets ServiceExecute take control
 * requests until a stop sets terminated_, and then raises stop. Requests come from Host().controls
 * and reach Controller through the procedure GetServiceController returns.
 */
#include "service/service_application.h"

#include <iostream>
#include <stdexcept>

#include "service/process_runner.h"
#include "service/service_installation.h"
#include "service/service_manager.h"
#include "util/text.h"

namespace zelto {

namespace {

TServiceApplication* the_application = nullptr;

}  // namespace

TServiceApplication* Application() { return the_application; }
void SetApplication(TServiceApplication* application) { the_application = application; }

bool FindServiceSwitch(const std::vector<std::string>& command_line, std::string_view name) {
    // Index 0 is the program itself and is skipped; "/install" and "-INSTALL" both match
    // "INSTALL", while a lone "/" or "-" matches nothing.
    for (size_t i = 1; i < command_line.size(); ++i) {
        std::string_view item = command_line[i];
        if (item.size() > 1 && (item[0] == '/' || item[0] == '-') && EqualsIgnoreCaseAscii(item.substr(1), name))
            return true;
    }
    return false;
}

void TService::SetName(const std::string& name) {
    if (!IsValidServiceName(name)) throw std::invalid_argument("\"" + name + "\" não é um nome de serviço válido");
    name_ = name;
}

void TService::ProcessRequests(bool wait) {
    // Only this first call may block; the loop then takes whatever else is already pending without
    // waiting.
    ServiceControl code = Host().controls->Next(wait);
    while (code != ServiceControl::None) {
        GetServiceController()(code);
        code = Host().controls->Next(false);
    }
}

void TService::Controller(ServiceControl code) {
    if (code == ServiceControl::Stop || code == ServiceControl::Shutdown) {
        Host().notify("STOPPING=1");
        terminated_ = true;
    }
}

void TService::ServiceExecute() {
    while (!Terminated()) ProcessRequests(true);
}

TServiceApplication::TServiceApplication(std::vector<std::string> command_line) {
    install_ = FindServiceSwitch(command_line, "INSTALL");
    // With both switches given, install wins and uninstall stays false.
    uninstall_ = !install_ && FindServiceSwitch(command_line, "UNINSTALL");
    silent_ = FindServiceSwitch(command_line, "SILENT");
    // The switch constant is matched without its first character, since FindServiceSwitch accepts
    // the prefix itself.
    run_ = FindServiceSwitch(command_line, kRunAsServiceSwitch.substr(1));
}

void TServiceApplication::Initialize() {
    if (RunsAsService()) SignalControlSource::BlockStopSignals();
}

TService& TServiceApplication::CreateService(std::unique_ptr<TService> service) {
    // Stored before the event runs, so Service() and the returned reference stay valid even when
    // the event throws.
    service_ = std::move(service);
    try {
        service_->ServiceCreate();
    } catch (const std::exception& e) {
        std::cerr << "Falha na criação do serviço: " << e.what() << std::endl;
    }
    return *service_;
}

void TServiceApplication::Run() {
    if (!service_) return;
    // One action at most, in this priority; with none of the switches the process returns here.
    if (install_) {
        Install();
    } else if (uninstall_) {
        Uninstall();
    } else if (run_) {
        RunService();
    }
}

void TServiceApplication::Message(const std::string& text, bool failure) const {
    if (silent_) return;
    (failure ? std::cerr : std::cout) << text << std::endl;
}

void TServiceApplication::Install() {
    try {
        Host().manager->Install(
            {service_->Name(), service_->DisplayName(), RunningExecutablePath(), ExeFolder()});
        Message("Serviço instalado com sucesso", false);
    } catch (const std::exception& e) {
        Message(std::string("Falha ao instalar o serviço: ") + e.what(), true);
    }
}

void TServiceApplication::Uninstall() {
    try {
        Host().manager->Remove(service_->Name());
        Message("Serviço removido com sucesso", false);
    } catch (const std::exception& e) {
        Message(std::string("Falha ao remover o serviço: ") + e.what(), true);
    }
}

void TServiceApplication::RunService() {
    TService& service = *service_;
    bool started = true;
    std::string reason;
    try {
        service.ServiceStart(started);
    } catch (const std::exception& e) {
        started = false;
        reason = e.what();
    }
    // A start fails either by the event clearing `started` or by throwing; either way READY=1 is
    // never sent and execute and stop are skipped.
    if (!started) {
        // The service manager learns of the failed start from the exit code;
        // the log and the journal say why.
        std::string line = "Falha ao iniciar o serviço " + service.Name() + ": " + reason;
        std::cerr << line << std::endl;
        try {
            Host().write_log(line);
        } catch (const std::exception& e) {
            std::cerr << e.what() << std::endl;
        }
        exit_code_ = 1;
        return;
    }
    Host().notify("READY=1");
    try {
        service.ServiceExecute();
    } catch (const std::exception& e) {
        std::cerr << "Falha na execução do serviço " << service.Name() << ": " << e.what() << std::endl;
        exit_code_ = 1;
    }
    // Stop is raised even when execute threw.
    bool stopped = true;
    try {
        service.ServiceStop(stopped);
    } catch (const std::exception& e) {
        std::cerr << "Falha ao parar o serviço " << service.Name() << ": " << e.what() << std::endl;
        exit_code_ = 1;
    }
}

}  // namespace zelto
