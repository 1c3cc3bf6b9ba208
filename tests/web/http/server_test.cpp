#include "web/http/server.h"

#include <gtest/gtest.h>

#include <regex>

#include "raw_client.h"

namespace zelto::http {
namespace {

using test::Exchange;
using test::RawClient;

// Dates change; the tests compare answers with the "Date" value blanked.
std::string WithoutDate(std::string answer) {
    return std::regex_replace(answer, std::regex("Date: [^\r]*\r\n"), "Date: *\r\n");
}

class ServerTest : public ::testing::Test {
protected:
    void Start(HttpServer::CommandHandler handler) {
        server.AddBinding("127.0.0.1", 0);
        server.SetCommandHandler(std::move(handler));
        server.Activate();
        port = server.bound_port();
    }

    HttpServer server;
    uint16_t port = 0;
};

TEST_F(ServerTest, HandlerWithoutTypeOrCharsetAnswersLatin1Html) {
    Start([](ConnectionContext&, Request& request, Response& response) {
        response.set_content("olá " + std::string(request.path()));
    });
    std::string answer = Exchange(port, "GET /a%20b HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(WithoutDate(answer),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=ISO-8859-1\r\nContent-Length: 8\r\n"
              "Date: *\r\n\r\nol\xE1 /a b");
}

}  // namespace
}  // namespace zelto::http
