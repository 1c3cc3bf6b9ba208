// Who a session token stands for, as the employee app's operations read it:
// the user, the user's company and person, and the privilege. A deleted user
// stands for nobody: a token of one reads as no user, so it never has a
// company, a person or a privilege.
#pragma once

#include <string>
#include <string_view>

#include "data/session/connection.h"
#include "services/jobs/session_sql.h"

namespace zelto::jobs {

struct TokenUser {
    std::string usuario_id, empresa_id, pessoa_id;
    bool privileged = false;  // flagprivilegiado is "1"
    bool Found() const { return !usuario_id.empty(); }
};

// Read on `connection`; nullptr reads on the service-wide connection. The
// statement carries the token, so it is traced with its literals masked.
TokenUser ReadTokenUser(std::string_view token, Connection* connection);
inline TokenUser ReadTokenUser(std::string_view token, Connection& connection) {
    return ReadTokenUser(token, &connection);
}

}  // namespace zelto::jobs
