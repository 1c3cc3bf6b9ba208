// The fixture of the tests that run one HttpServer over real sockets with
// routes of their own: bound to 127.0.0.1 on a port of the system's choice,
// its log lines kept for the test to look through.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "raw_client.h"
#include "web/http/server.h"

namespace zelto::http::test {

constexpr size_t kMesasBytes = 42 * 1024;  // about what the restaurant's table grid answers
constexpr int kSmallReceiveBuffer = 4096;

class ServerFixture : public ::testing::Test {
protected:
    // A fixture whose handlers may still run must release them and call
    // server.Deactivate() in its own destructor, before its members go.

    // Binds, keeps the log and starts serving with `handler`.
    void Serve(HttpServer::CommandHandler handler) {
        server.AddBinding("127.0.0.1", 0);
        server.SetLog([this](std::string_view line) { log.Add(line); });
        server.SetCommandHandler(std::move(handler));
        server.Activate();
        port = server.bound_port();
    }

    size_t Count(const std::string& text) { return log.Count(text); }
    bool Logged(const std::string& text) { return log.Contains(text); }

    HttpServer server;
    uint16_t port = 0;
    std::atomic<int> handled = 0;
    LogLines log;
};

}  // namespace zelto::http::test
