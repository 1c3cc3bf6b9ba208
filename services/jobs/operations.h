// The employee app's operations, by route group. Each opens its own database
// connection, frees it and its datasets on every path, and returns its whole
// reply.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "util/text_spool.h"
#include "data/session/connection.h"
#include "data/session/sql_trace.h"
#include "util/datetime.h"
#include "web/http_types.h"
#include "web/multipart_decoder.h"

namespace zelto::jobs {

// ==== sign-in, catalogue, records, notifications, device poll, uploads
// The employee app's operations. Each opens its own database connection,
// frees it and its datasets on every path, and returns its whole reply.
// Token rules: `IsSessionTokenValid` (services/endpoint_kit/session_token.h) unless
// an operation says otherwise; a refused token answers the route's own text
// with status 200, except on the GET record routes, whose route table rule
// raises "Token inválido" (the 500 answer and its log line).

// ---- start, login, tokens ----
std::string JobsHomePage();
// Three map pins for trying the app's map.
std::string GetSamplePinsJson();
// The "usuario" envelope with a new session token, or
// {"success":0,"message":"Login ou senha inválidos"}.
std::string EmployeeLogin(std::string_view username, std::string_view password);

// ---- catalogue ----
SpooledText ListAppProducts(std::string_view categoria_id);
std::string GetAppProduct(std::string_view id);
std::string SearchAppProducts(std::string_view codigo_nome, std::string_view categoria_id);
std::string ListWeekPriceChanges(std::string_view token);
std::string GetCategoryMenu(std::string_view categoria_id);
std::string ListCategories();
// The stock of the company of the token's user.
SpooledText ListStockByCompany(std::string_view token);
SpooledText ListProductPrices();
std::string ListProductImages();

// ---- records ----
SpooledText ListPeople();
std::string GetHighestOrder();
std::string ListTableOrders();
std::string GetLookupTable(std::string_view tabela);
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

// ==== dashboard
// The sales dashboard of the employee app's home screen ("dashhome"): for a
// privileged user, the sales of one company or of all over a period, the
// month, previous month and year totals, open registers, services,
// deliveries, cancellations, discounts and returns, and a thirteen-month
// history, as one JSON object.

struct DashboardPeriod {
    DateTime start;  // dates at 00:00
    DateTime end;
};

// "dia": today; "semana": Sunday to Saturday of the week that began on the
// Monday before or on today, less one day; "mes": the calendar month. The
// text is compared exactly; any other gives none.
std::optional<DashboardPeriod> DashboardPeriodOf(std::string_view periodo, DateTime today);

// The route operation: {"success":0} for a token whose user is not
// privileged, or an unknown period (none).
std::string GetMobileDashboard(std::string_view token, std::string_view empresa_id,
                               const std::optional<DashboardPeriod>& period);

// ==== field operations
// The employee app's field operations: delivery manifests and reports, the
// device's company, staff positions and tracks, cash-withdrawal settings,
// the shift calendar, and the label and collector queues. Each operation
// opens its own connection, frees it on every path, and returns its reply.

std::string CollectDeliveryManifest(std::string_view imei, std::string_view romaneio);
std::string SaveDeliveryControl(std::string_view data);
std::string ListPendingDeliveries(std::string_view imei);
std::string GetDeviceCompanyCnpj(std::string_view imei);
std::string ListCollaboratorPositions();
// The track of the token's own user; the route passes the token as "imei".
std::string GetCollaboratorTrack(std::string_view token);
std::string ListCashWithdrawalSettings();
std::string ToggleCashWithdrawal(std::string_view token, std::string_view pessoaempresa_id);
std::string GetShiftCalendar(std::string_view token, std::string_view empresa_id);
std::string QueueProductLabel(std::string_view token, std::string_view id);
std::string QueueCollectedItem(std::string_view token, std::string_view id);
std::string ListLabelQueue(std::string_view empresa_id);
std::string ClearLabelQueue(std::string_view empresa_id);

// Whom a collected manifest is filed under: the person of the device
// registered with this IMEI, else the user of the session token whose id the
// text is (a device the store never registered sends its token); empty when
// neither. On a connection of its own.
std::string ResolveDeviceOwner(std::string_view imei);
// The named field of the query's first row on `connection`, as text; empty
// when there is no row. A field the result lacks raises DataSetError.
std::string QueryFieldOnConnection(std::string_view sql, std::string_view field, Connection& connection,
                                   SqlTrace trace = SqlTrace::kPlain);

// ==== results
// The management results of the employee app: goals, sales series, the
// product mix, largest sales, absences, register status and cash bags. Each
// operation applies its own token rule, opens its own connection, frees it
// on every path, and returns its reply.

std::string GetGoalChampion(std::string_view empresa_id);              // getcampeaometavenda
std::string GetProductMix();                                              // produto/getdesempenhomixmroduto
std::string GetCashBag(std::string_view numerolacre);                   // financeiro/consultamalotecaixa
std::string GetLargestSales();                                            // getmaxvendaoperador
std::string GetDailySales(std::string_view token);                                              // GetVendaVendaDiaDia
std::string GetStoreGoalPerformance(std::string_view token);                                    // GetDesempenhoMetaLoja
std::string GetSixMonthSales(std::string_view token);                                           // GetDesempenhoVenda6Mes
std::string GetStoreGoals(std::string_view token);                                              // GetMetaLojas
std::string GetWeekGoals(std::string_view token);                                               // GetMetaSemanaLoja
std::string GetMonthAbsences(std::string_view token);                                           // GetFaltaColaboradorMesEmpresas
std::string GetRegisterOpeningStatus(std::string_view token);                                   // GetStatusAberturaEmpresas
std::string GetDayCashStatus(std::string_view token);                                           // GetStatusCaixaDia
std::string GetTopFiveAbsences(std::string_view token);                                         // GetFaltaTopFiveColaboradores

// ==== supplier queries
// The supplier's views in the employee app: a supplier signs in through a
// desktop session of the ERP, whose id the app sends as "token". Each
// operation finds the supplier of that session (else "<strong>Login ou senha
// inválidos</strong>"), opens its own connection, frees it on every path, and
// returns its list envelope.

std::string GetSupplierVisitDays(std::string_view token);           // visitadia
std::string GetSupplierReturnsStockItems(std::string_view token);   // getrmaestoqueitem
std::string GetSupplierTopFive(std::string_view token);             // getTopFiveProdForn
std::string GetSupplierDownFive(std::string_view token);            // getDownFiveProdForn
std::string GetSupplierReceivables(std::string_view token);         // getTituloReceber
std::string GetSupplierPayables(std::string_view token);            // getTituloPagar
std::string GetSupplierReturnsStockTotal(std::string_view token);   // getrmaestoquevalortotal
std::string GetSupplierNotesNotReleased(std::string_view token);    // GetNFeNaoLiberadaRecebimento
std::string GetSupplierNotesReleased(std::string_view token);       // GetNFeLiberadaRecebimento

}  // namespace zelto::jobs
