// Session-token rows for the app tests, written by the statement every app's
// login runs (the endpoint kit's InsertSessionTokenSql), so that a test's
// token is the row the service itself writes.
#pragma once

#include <string>
#include <vector>

namespace zelto::test {

struct SessionTokenRow {
    std::string token;
    std::string usuario_id;
    std::string login = "";  // the name the login wrote
    std::string aplicativo = "ZeltoWeb";
    // An SQL date-time ("curdate() - interval 1 day"); empty keeps the
    // login's own: today.
    std::string logged_in_at = "";
};

// The statements that write the rows, each ending with ";".
std::string SessionTokenRowsSql(const std::vector<SessionTokenRow>& rows);

}  // namespace zelto::test
