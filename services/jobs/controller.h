// The employee app's operations. Each opens its own database connection,
// frees it and its datasets on every path, and returns its whole reply.
// Token rules: `IsSessionTokenValid` (services/endpoint_kit/session_token.h) unless
// an operation says otherwise; a refused token answers the route's own text
// with status 200, except on the GET record routes, where RequireSessionToken
// raises "Token inválido" (the 500 answer and its log line).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "web/http_types.h"
#include "web/multipart_decoder.h"

namespace zelto::jobs {

// ---- start, login, tokens ----
std::string JobsHomePage();
// Three map pins for trying the app's map.
std::string GetSamplePinsJson();
// The "usuario" envelope with a new session token, or
// {"success":0,"message":"Login ou senha inválidos"}.
std::string EmployeeLogin(std::string_view username, std::string_view password);
// Raises std::runtime_error("Token inválido") unless IsSessionTokenValid.
void RequireSessionToken(std::string_view token);

// ---- catalogue ----
std::string ListAppProducts(std::string_view categoria_id);
std::string GetAppProduct(std::string_view token, std::string_view id);
std::string SearchAppProducts(std::string_view token, std::string_view codigo_nome, std::string_view categoria_id);
std::string ListWeekPriceChanges(std::string_view token);
std::string GetCategoryMenu(std::string_view categoria_id);
std::string ListCategories();
// The stock of the company of the token's user.
std::string ListStockByCompany(std::string_view token);
std::string ListProductPrices();
std::string ListProductImages();

// ---- records ----
std::string ListPeople();
std::string GetHighestOrder();
std::string ListTableOrders(std::string_view token);
std::string GetLookupTable(std::string_view token, std::string_view tabela);
std::string GetIntegrationPreSaleJson(std::string_view id);

// ---- notifications, device poll, occurrences, uploads ----
std::string GetChatNotifications(std::string_view token);
std::string GetAlertNotifications(std::string_view token);

// What a device sends with each poll.
struct DevicePoll {
    std::string imei, lat, lng, prv, acc, spe, bat, chg, bdv, id;
};
std::string PollDeviceNotifications(const DevicePoll& poll);
// Stores one telemetry row; failures are dropped.
void RecordDeviceTelemetry(const DevicePoll& poll);

std::string SaveAppOccurrence(std::string_view token, std::string_view data);

// "uploadimg": walks a multipart/form-data body with SaveJobsUploadPart;
// any other content type answers an empty 200.
void ReceiveJobsUploads(web::Request& request, web::Response& response);
void SaveJobsUploadPart(std::unique_ptr<web::TMimePartDecoder>& decoder, bool& end, web::Response& response);

}  // namespace zelto::jobs
