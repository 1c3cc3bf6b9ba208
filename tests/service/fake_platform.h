// Stand-ins for the machine around the service host: a service manager and a
// shell that record what they are asked, stop requests from a queue, and an
// ordered record of every event the host raises.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "service/batch_files.h"
#include "service/host_platform.h"
#include "service/service_manager.h"

namespace zelto::test {

class RecordingServiceManager : public ServiceManager {
public:
    bool can_open = true;
    std::vector<ServiceEntry> services;
    std::vector<std::string> calls;
    std::vector<ServiceDefinition> installed;

    std::optional<std::vector<ServiceEntry>> ListServices() override {
        if (!can_open) return std::nullopt;
        return services;
    }
    void Install(const ServiceDefinition& service) override {
        calls.push_back("install " + service.name);
        installed.push_back(service);
    }
    void Start(const std::string& name) override { calls.push_back("start " + name); }
    void Remove(const std::string& name) override {
        calls.push_back("remove " + name);
        std::erase_if(services, [&](const ServiceEntry& s) { return s.name == name; });
    }
};

struct OpenedFile {
    std::string path;
    std::string contents;  // as it was when opened
};

class RecordingShell : public Shell {
public:
    std::vector<OpenedFile> opened;
    void Open(const std::string& file) override {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        opened.push_back({file, s.str()});
    }
};

class QueuedControls : public ServiceControlSource {
public:
    std::deque<ServiceControl> pending;
    ServiceControl Next(bool wait) override {
        if (pending.empty()) {
            if (wait) {
                ADD_FAILURE() << "the service waited for a control request that never comes";
                return ServiceControl::Stop;
            }
            return ServiceControl::None;
        }
        ServiceControl code = pending.front();
        pending.pop_front();
        return code;
    }
};

// Everything in one place: install with Platform(), then look at `events`.
struct FakeMachine {
    RecordingServiceManager manager;
    RecordingShell shell;
    QueuedControls controls;
    std::vector<std::string> events;   // in the order raised
    std::vector<std::string> log;      // WriteLog lines
    std::string fail_open_connection;  // when set, the connect fails with this message
    std::string fail_start_web_server;
    std::string web_server_deafness;  // when set, the server listens nowhere, for this reason

    HostPlatform Platform() {
        HostPlatform p;
        p.manager = &manager;
        p.shell = &shell;
        p.controls = &controls;
        p.write_log = [this](std::string_view text) {
            log.emplace_back(text);
            events.push_back("log " + std::string(text));
        };
        p.notify = [this](const std::string& state) { events.push_back("notify " + state); };
        p.start_web_server = [this] {
            events.push_back("start web server");
            if (!fail_start_web_server.empty()) throw std::runtime_error(fail_start_web_server);
        };
        p.free_web_server = [this] { events.push_back("free web server"); };
        p.web_server_deafness = [this] { return web_server_deafness; };
        p.open_shared_connection = [this] {
            events.push_back("open shared connection");
            if (!fail_open_connection.empty()) throw std::runtime_error(fail_open_connection);
        };
        p.close_shared_connection = [this] { events.push_back("close shared connection"); };
        return p;
    }
};

}  // namespace zelto::test
