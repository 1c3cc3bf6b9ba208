// The base of an endpoint's HTTP tests: calls to the binary's one server and
// SQL on its database. Each endpoint's fixture derives from it and sets `env`
// in its SetUpTestSuite with SharedAppTestEnv(tag, mount).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/services/support/app_test_env.h"
#include "tests/web/framework/support/http_client.h"

namespace zelto::test {

using web::test::HttpAnswer;

// A value as a form field or query parameter carries it: letters, digits and
// "-_." as they are, every other byte as %XX.
std::string UrlEncoded(std::string_view text);
// name=value pairs joined by "&", values UrlEncoded.
using FormParams = std::vector<std::pair<std::string, std::string>>;
std::string FormEncoded(const FormParams& params);

class AppRouteTest : public ::testing::Test {
protected:
    // "Accept: text/html" is sent unless `accept` says otherwise ("" sends none).
    static HttpAnswer Get(std::string_view path, std::string_view accept = "text/html");
    // A POST with the headers given (each line ending in CR LF) and the body.
    static HttpAnswer Post(std::string_view path, std::string_view headers, std::string_view body = "");

    // Runs SQL in the test database (UTF-8 text).
    static void Sql(const std::string& sql);
    // The first column of the first row, UTF-8; "<null>" for null.
    static std::string Scalar(const std::string& sql);

    // The program folder, ending with "/".
    static const std::string& Folder() { return env->Folder(); }

    static AppTestEnv* env;
};

}  // namespace zelto::test
