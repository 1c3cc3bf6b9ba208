// The manager-app tests' server and calls: one copy of the demo store (with
// the app fixture) and one server for the whole binary, mounting
// TSecureServer at "/secure/*".
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/services/support/app_test_env.h"
#include "tests/web/framework/support/http_client.h"

namespace zelto::test {

using web::test::HttpAnswer;

class ManagerAppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();

    // `headers`: extra header lines, each ending in "\r\n".
    static HttpAnswer Get(std::string_view path, std::string_view headers = "");
    static HttpAnswer Post(std::string_view path, std::string_view headers, std::string_view body = "");

    // Runs SQL in the test database (UTF-8 text).
    static void Sql(const std::string& sql);
    // The first column of the first row, UTF-8; "<null>" for null.
    static std::string Scalar(const std::string& sql);

    static AppTestEnv* env;
};

}  // namespace zelto::test
