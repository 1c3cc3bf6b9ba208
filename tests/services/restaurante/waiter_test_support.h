// The waiter tests' server and calls: one database and one server for the
// whole binary, the fixture reloaded before each test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/services/support/app_route_test.h"

namespace zelto::test {

class WaiterTest : public AppRouteTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // `headers`: extra header lines, each ending in "\r\n" (no "Accept" unless given).
    static HttpAnswer Get(std::string_view path, std::string_view headers = "");
    // A JSON post with the token as "auth-token" (none when empty).
    static HttpAnswer Post(std::string_view path, std::string_view token, std::string_view body);
    // The answer's body, checked to be a 200 "text/html; charset=utf-8" answer.
    static std::string GetText(std::string_view path);
    static std::string PostText(std::string_view path, std::string_view token, std::string_view body);

    // An open order of a table or tab with lines (product, quantity, unit price, cancelled).
    struct Line {
        std::string produto_id, nome;
        double quantidade, preco;
        bool cancelado = false;
    };
    // The id of another session of the test database whose running statement
    // is like `pattern` (SQL LIKE), looked for up to 20 s; "<null>" when none came.
    static std::string RunningSession(std::string_view pattern);
    // A GET whose statement (like `pattern`) waits on a write lock of pedido
    // held by another session, and is ended meanwhile by `kill` ("KILL" or
    // "KILL QUERY") of its session; the lock goes after. `session`: the
    // session killed, "<null>" when none was found (nothing was killed).
    struct KilledRead {
        HttpAnswer answer;
        std::string session;
    };
    static KilledRead GetKilledWhileWaiting(std::string_view path, std::string_view pattern, std::string_view kill);

    static void InsertOrder(const std::string& id, const std::string& numero, const std::string& mesa,
                            const std::string& comanda, const std::string& flags, const std::vector<Line>& lines,
                            const std::string& empresa = "E1");
};

}  // namespace zelto::test
