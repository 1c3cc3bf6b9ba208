// The core tests' server and calls: one copy of the demo store and one
// server for the whole binary. The core routes read and write the demo
// store's own rows (db/README.md lists their ids); a test that changes rows
// another test reads puts them back or works on rows of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/support/app_route_test.h"

namespace zelto::test {

class CoreTest : public AppRouteTest {
protected:
    static void SetUpTestSuite();

    // A form post; "Accept: text/html" is sent unless `accept` says otherwise ("" sends none).
    static HttpAnswer Post(std::string_view path, std::string_view form_body, std::string_view accept = "text/html");
    // The answer's body, checked to be a 200 "text/html; charset=utf-8" answer.
    static std::string GetText(std::string_view path);

    // Rows of a suite's own: `cleanup` removes them (run first, in case an
    // earlier run left them, and again when the suite ends), `rows` adds them.
    static void LoadOwnRows(const char* cleanup, const char* rows);
    // The values of `key` in the rows of data.<name> of an envelope.
    static std::vector<std::string> Column(const nlohmann::json& reply, const char* name, const char* key);
};

}  // namespace zelto::test
