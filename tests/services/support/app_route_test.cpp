/*
 * Encodes form values and implements the base fixture's calls. Requests go to the port of the env
 * a derived suite has set. SQL text is converted from UTF-8 to Windows-1252 before it reaches the
 * database, and scalar results are converted back.
 */
#include "tests/services/support/app_route_test.h"

#include <cctype>
#include <cstdio>

#include "util/text.h"
#include "util/windows1252.h"

namespace zelto::test {

AppTestEnv* AppRouteTest::env = nullptr;

std::string UrlEncoded(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            // Four bytes hold '%', two upper-case hex digits and the terminator. A space gives
            // "%20", and byte 0xE1 gives "%E1", because c is unsigned.
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string FormEncoded(const FormParams& params) {
    std::string body;
    for (const auto& [name, value] : params) {
        if (!body.empty()) body += '&';
        body += name + '=' + UrlEncoded(value);
    }
    return body;
}

HttpAnswer AppRouteTest::Get(std::string_view path, std::string_view accept) {
    const std::string headers = accept.empty() ? std::string() : "Accept: " + std::string(accept) + "\r\n";
    return web::test::Fetch(env->Port(), "GET", path, headers);
}

HttpAnswer AppRouteTest::Post(std::string_view path, std::string_view headers, std::string_view body) {
    return web::test::Fetch(env->Port(), "POST", path, headers, body);
}

void AppRouteTest::Sql(const std::string& sql) { env->Db().Execute(Utf8ToWindows1252(sql)); }

std::string AppRouteTest::Scalar(const std::string& sql) {
    return Windows1252ToUtf8(env->Db().Scalar(Utf8ToWindows1252(sql)));
}

}  // namespace zelto::test
