// The manager app's operations: remote approval requests that point-of-sale
// operators raise and managers answer, the dashboard counters, the sales
// monitor and the posting of data collections from handheld devices. Each
// operation opens its own database connection and returns its whole reply.
#pragma once

#include <string>
#include <string_view>

#include "web/http_types.h"

namespace zelto::secure {

// ---- gate (gate.cpp)
// Every request other than GET carries a token of today, or logs in with its
// headers: true lets the request reach the routes; false when the gate has
// answered it ("Token inválido", "Token não informado", or the login's reply).
bool AuthorizeRequest(web::Request& request, web::Response& response);

// ---- approvals (remote_releases.cpp)
std::string PendingRemoteReleasesJson();
std::string RemoteReleaseJson(std::string_view id);
// How a manager's answer to a request ended.
enum class ReleaseAnswer {
    kStored,          // the token's user may answer: the answer is stored (an approval replaces a refusal)
    kNotAllowed,      // the user's discount limit or permissions fall short, or the user is deleted
    kNoSuchRequest,   // no request has this id, or it is deleted; nothing is written
    kAlreadyApproved, // the request was approved: the till may have acted on it; nothing is written
};
// Approves (refuse false) or refuses the request with the message as the
// manager's answer, on behalf of the token's user.
ReleaseAnswer AnswerRemoteRelease(std::string_view token, std::string_view id, std::string_view message, bool refuse);
// The same check as a yes or no: for an id of no request, true when the
// token's user is privileged (nothing is written then).
bool ResolveRemoteRelease(std::string_view token, std::string_view id, std::string_view message, bool refuse);
// The status reply of an answer: stored ("Ação efetuada com sucesso", or
// "Cancelamento efetuado com sucesso" for a refusal), "Sem permissão para
// esta ação", "Solicitação não encontrada" or "Solicitação já liberada".
std::string AnswerRemoteReleaseReply(std::string_view token, std::string_view id, std::string_view message,
                                     bool refuse);
// The token rule of the sales monitor: the token's user is privileged. It
// never answers an approval request, whatever "id" or body the client sends.
bool IsPrivilegedToken(std::string_view token);
std::string DashboardSummaryJson();

// ---- sales monitor (sales_monitor.cpp)
std::string SalesMonitorJson(std::string_view tipo);

// ---- data collector (data_collection.cpp)
std::string SaveDataCollection(std::string_view body);

}  // namespace zelto::secure
