// The SQL of the app routes (manager, waiter, employee and pre-sale apps) and
// of the data layer's helpers runs against the demo store, one table of cases
// per app. Every route's statement is the text its builder returns, so the
// cases follow the SQL the routes run; a failure names a gap of the schema,
// of the demo data or of a builder.
#include "data/dataset/dataset.h"
#include "data/saver/permission_sql.h"
#include "data/saver/record_helpers_sql.h"
#include "data/saver/saver_statements_sql.h"
#include "data/saver/sequence_sql.h"
#include "data/saver/sql_controller_sql.h"
#include "data/session/named_lock_sql.h"
#include "data/session/session_settings_sql.h"
#include "data/session/table_sql.h"
#include "data/store_files/picture_export_sql.h"
#include "data/store_files/table_export_sql.h"
#include "services/endpoint_kit/desktop_lock.h"
#include "services/endpoint_kit/session_token_sql.h"
#include "services/jobs/cash_withdrawal_sql.h"
#include "services/jobs/catalogue_sql.h"
#include "services/jobs/dashboard_sql.h"
#include "services/jobs/delivery_manifests_sql.h"
#include "services/jobs/integration_presale_sql.h"
#include "services/jobs/label_queues_sql.h"
#include "services/jobs/notifications_sql.h"
#include "services/jobs/occurrences_sql.h"
#include "services/jobs/operations.h"
#include "services/jobs/records_sql.h"
#include "services/jobs/results_absences_sql.h"
#include "services/jobs/results_goals_sql.h"
#include "services/jobs/results_registers_sql.h"
#include "services/jobs/results_sales_sql.h"
#include "services/jobs/session_sql.h"
#include "services/jobs/shift_calendar_sql.h"
#include "services/jobs/staff_positions_sql.h"
#include "services/jobs/supplier_queries_sql.h"
#include "services/prevenda/closing_sql.h"
#include "services/prevenda/presale_reads_sql.h"
#include "services/prevenda/writes_sql.h"
#include "services/restaurante/orders_sql.h"
#include "services/restaurante/reads_sql.h"
#include "services/secure/data_collection_sql.h"
#include "services/secure/remote_releases_sql.h"
#include "services/secure/sales_monitor_sql.h"
#include "tests/db/demo_ids_support.h"
#include "tests/db/sql_session_support.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

// The session tokens every app endpoint checks, and the manager app's routes.
std::vector<RouteSql> ManagerAppCases() {
    // Each period comes from its code, "MESANT" and "HOJE" as they stand; only last month's
    // summary_where and today's live_where are used, feeding the daily-totals monitor and the live
    // monitor cases below.
    const secure::SalesMonitorPeriod& last_month = secure::SalesMonitorPeriodFor("MESANT");
    // Today's period supplies only the live filter: the live case expects two rows led by "01".
    const secure::SalesMonitorPeriod& today = secure::SalesMonitorPeriodFor("HOJE");
    // Cases that write end with a select of the test's own that reads the written row back: the
    // login case inserts a token for {U1} and counts that user's tokens, the remote-approval case
    // stores an answer for {LR1} and then asks whether its discount is at most 15 with
    // flagliberado '1', and the data-collection case inserts a collection with one item and reads
    // its flagexcluido, expected '0'.
    return {
        {"sessions: token of today", TokenOfTodaySql("{TK1}"), 1},
        {"sessions: token of yesterday is not of today", TokenOfTodaySql("{TK3}"), 0},
        {"sessions: user behind a token", TokenUserReplySql("{TK1}"), 1,
         std::string("00000003-0000-0000-0000-000000000001")},
        {"sessions: company, user and person of a token", TokenContextSql("{TK2}"), 1,
         std::string("9093BBCA-39BC-40D2-859F-17E1FC18B726")},
        {"sessions: a deleted user's token gives no context", TokenContextSql("{TK4}"), 0},
        {"manager app: users of a login (the password is compared in the service)", LoginUsersSql("admin"), 1},
        {"manager app: login writes a token",
         Statements({InsertSessionTokenSql("0C7B2D4E-1111-2222-3333-444455556666", "{U1}", "ANA ADMIN", "ZeltoWebToken"),
                     "select count(*) from usuariosessaotoken where usuario_id = '{U1}'"}),
         1, std::string("2")},
        {"manager app: picture cache of a person", PictureSql("{IMG3}"), 1},
        {"manager app and pre-sales: record open on another device", RecordLockSql("prevenda", "{PV4}"), 1},
        {"manager app: pending remote approvals of today", secure::PendingReleases(), 4},
        {"manager app: one remote approval", secure::ReleaseById("{LR1}"), 1},
        {"manager app: answer a remote approval",
         Statements({secure::TokenUser("{TK2}"), secure::ReleaseRow("{LR1}"),
                     secure::StoreAnswer("{LR1}", "{U2}", "Pode dar", DateTime::Now(), false),
                     "select descontosolicitado <= 15 from liberacaoremota where liberacaoremota_id = '{LR1}'"
                     " and flagliberado = '1'"}),
         1, std::string("1")},
        {"manager app: dashboard counters",
         Statements({secure::OpenRequestCountSql(), secure::SalesOfYesterdaySql(), secure::SalesOfWeekSql(),
                     secure::SalesOfMonthSql(), secure::SalesOfTodaySql()}),
         1, std::string("165.0000")},
        {"manager app: sales monitor from the daily totals", secure::SalesSummarySql(last_month.summary_where), 1,
         std::string("01")},
        {"manager app: sales monitor live", secure::SalesLiveSql(today.live_where), 2, std::string("01")},
        {"manager app: data collection of a device",
         Statements({secure::UserCodeSql("{U2}"),
                     secure::InsertCollectionSql("COLETA-1", "1245140309", "GONDOLA 2", 12),
                     secure::InsertCollectionItemSql("COLETA-1-1", "COLETA-1", "000001", *Money::Parse("3")),
                     "select flagexcluido from coletadados where coletadados_id = 'COLETA-1'"}),
         1, std::string("0")},
    };
}

// The waiter app's routes.
std::vector<RouteSql> WaiterCases() {
    using namespace restaurante;
    // Tables go in by number as text ("5", "3") and orders by id: OrderLinesSql's flag picks an
    // order id over a table number, and GridOrdersSql's picks tab orders over table orders. The
    // close-a-table case chains the company read, the order's close with a 4.5 surcharge, the line
    // fees, the removal and rebuild of the pre-sale and its lines and a print request, then reads
    // the new pre-sale's name, surcharge and line count as one text.
    return {
        {"waiter: home page companies", CompaniesSql(), 2},
        {"waiter: open orders on tables", GridOrdersSql(false), 3},
        {"waiter: open orders on tabs", GridOrdersSql(true), 1, std::string("00000055-0000-0000-0000-000000000002")},
        {"waiter: lines of a table's open order", OrderLinesSql(false, "5").Text(), 3},
        {"waiter: lines of an open order by its id",
         OrderLinesSql(true, "{PD2}").Text(), 1},
        {"waiter: an invoiced table has no open order", OrderLinesSql(false, "3").Text(), 0},
        {"waiter: product list", MenuProductsSql(), 7},
        {"waiter and pre-sales: product summaries", prevenda::ProductSummariesSql(), 9},
        {"waiter: top categories", TopCategoriesSql(), 3, std::string("00000005-0000-0000-0000-000000000004")},
        {"waiter: sub-categories and breadcrumb",
         Statements({CategoryListSql("{C1}"), CategoryCrumbSql("{C3}"), CategorySql("{C2}")}), 1,
         std::string("00000005-0000-0000-0000-000000000002")},
        {"waiter: children of a category", Statements({ChildCategoriesSql("{C1}"), ChildCategoriesSql("{C2}")}), 1,
         std::string("00000005-0000-0000-0000-000000000003")},
        {"waiter: in-stock products of a category subtree", CategoryProductsSql("{C1}", "('{C1}','{C2}','{C3}')"), 2},
        {"waiter: in-stock products of every category", CategoryProductsSql("", ""), -1},
        {"waiter: open order of a table, company, shapes and settings",
         Statements({OpenOrdersOfSql("numeromesa", "5"), EmptyOrderLinesSql(), CompanySql("{E1}"),
                     SettingSql("EST_OPERACAOVENDA"), OpenOrderSql("{PD1}"), HighestItemNumberSql("{PD1}")}),
         1, std::string("3")},
        {"waiter: product of an order line with price and cost",
         Statements({ItemProductSql("{PR3}", "{EC1}", "{T1}", "{E1}", false),
                     ItemProductSql("{PR3}", "{EC1}", "{T1}", "{E1}", true)}),
         1, std::string("00000004-0000-0000-0000-000000000003")},
        {"waiter: kitchen print requests and an add's totals",
         Statements({PrintRequestSql("requisicao", "{PP1}"), RaiseOrderTotalsSql("{PD1}", *Money::Parse("10.5")),
                     RequisitionModeSql()}),
         1, std::string("0")},
        {"waiter: order held by a desktop session", RecordLockSql("pedido", "{PD5}"), 1},
        {"waiter: payment conditions", PaymentConditionsSql(), 6},
        {"waiter: the order's totals for a payment", PaymentTotalsSql("{PD3}"), 1},
        {"waiter: close a table into a pre-sale",
         Statements({CompanySql("{E1}"), CloseOrderSql("{PD1}", *Money::Parse("4.5"), *Money::Parse("49.5")),
                     LineFeesSql("{PD1}", *Money::Parse("0.1")), DeletePreSaleSql("{PD1}"),
                     DeletePreSaleLinesSql("{PD1}"), PreSaleSql("{PD1}"), PreSaleLinesSql("{PD1}"),
                     PrintRequestSql("pedido", "{PD1}"),
                     "select concat(nomepessoa, ' ', valoracrescimo, ' ', (select count(*) from prevendaproduto x"
                     " where x.prevenda_id = '{PD1}')) from prevenda where prevenda_id = '{PD1}'"}),
         1, std::string("MESA 5 4.5000 2")},  // the cancelled line stays out of the pre-sale
        {"waiter: ticket of an order",
         Statements({ReceiptOrderSql("{PD3}"), ReceiptLinesSql("{PD3}"), ReceiptPaymentsSql("{PD3}")}), 2},
    };
}

// The pre-sale app's routes.
std::vector<RouteSql> PreSaleCases() {
    using namespace prevenda;
    // The remove-an-item case deletes {I1}, sets {PV1}'s total to 10 and reads the remaining line
    // count and the total as one text; "1 10.0000" needs {PV1} to have held the two items the
    // items case expects. The close case sets flagpermitefaturar, read back as '1', and the
    // copy-into-order case reads the cost structure, the source items and the empty order shapes
    // before reading the product of {PR2}.
    return {
        {"pre-sales: open pre-sales of a user", Statements({TokenUserSql("{TK2}"), OpenPreSalesSql("{U2}")}),
         5},  // bruno's four and the pre-sale table 12's close wrote
        {"pre-sales: every user's open pre-sales", OpenPreSalesSql(""), -1},
        {"pre-sales: one open pre-sale", OpenPreSaleSql("{PV1}"), 1},
        {"pre-sales: items of a pre-sale", OpenPreSaleItemsSql("{PV1}"), 2},
        {"pre-sales: product search", ProductSummarySearchSql("COLA"), 2},
        {"pre-sales: price tables", PriceTablesSql(), 2},
        {"pre-sales: customer by phone", CustomerLookupSql("11955550005"), 1,
         std::string("00000002-0000-0000-0000-000000000005")},
        {"pre-sales: create a pre-sale",
         Statements({UserPersonSql("{U2}"), CompanySql("{E1}"), std::string(kEmptyPreSaleSql)}), 0},
        {"pre-sales: name a pre-sale's customer",
         Statements({SetPreSaleCustomerSql("{PV1}", {"12345678909", "JOANA", "11955550009", "{P5}"}),
                     "select concat(cpf, ' ', nomepessoa) from prevenda where prevenda_id = '{PV1}'"}),
         1, std::string("12345678909 JOANA")},
        {"pre-sales: save a customer",
         Statements({PersonByDocumentSql("12345678909"), EmptyPersonSql(), CityByIbgeCodeSql("3550308")}), 1},
        {"pre-sales: add an item",
         Statements({LivePreSaleSql("{PV1}"), RecordLockSql("prevenda", "{PV1}"), HighestItemNumberSql("{PV1}"),
                     std::string(kEmptyPreSaleItemSql), ItemProductSql("{PR2}", "{EC1}", "{T1}", "{E1}")}),
         1, std::string("00000004-0000-0000-0000-000000000002")},
        {"pre-sales: remove an item",
         Statements({PreSaleItemSql("{PV1}", "{I1}"), DeletePreSaleItemSql("{I1}"),
                     SetPreSaleTotalsSql("{PV1}", *Money::Parse("10")),
                     "select concat(count(*), ' ', (select valortotal from prevenda where prevenda_id = '{PV1}'))"
                     " from prevendaproduto where prevenda_id = '{PV1}'"}),
         1, std::string("1 10.0000")},
        {"pre-sales: a pet", PetSql("{A1}"), 1},
        {"pre-sales: close a pre-sale",
         Statements({ClosePreSaleSql("{PV1}"), "select flagpermitefaturar from prevenda where prevenda_id = '{PV1}'"}), 1,
         std::string("1")},
        {"pre-sales: copy a pre-sale into an order",
         Statements({CompanyCostStructureSql("{E1}"), OrderSourceItemsSql("{PV1}"), OrderOfPreSaleSql("{PV1}"),
                     EmptyOrderSql(), EmptyOrderItemsSql(), DeleteOrderItemsSql("{PV1}"),
                     OrderItemProductSql("{PR2}", "{EC1}")}),
         1, std::string("00000004-0000-0000-0000-000000000002")},
        {"pre-sales: receipt and print request",
         Statements({PreSaleIdSql("{PV2}"), ReceiptHeaderSql("{PV2}"), ReceiptCompanySql("{E1}"),
                     PreSalePrintRequestSql("{PV2}"), ReceiptItemsSql("{PV2}")}),
         2},
    };
}

// The employee app's routes.
std::vector<RouteSql> EmployeeAppCases() {
    using namespace jobs;
    // One device id serves the poll, the device's messages, the manifest collection, its open
    // deliveries and its company's tax id, so these cases all look up the same device; the
    // manifest case also passes it where a token is taken.
    const std::string device = "356938035643809";
    // The telemetry of one poll as text fields; the telemetry case writes it as TELEMETRIA-1 and
    // expects the 85 given here back from batterypercent.
    DevicePoll poll{device, "-23.55", "-46.63", "gps", "10", "0", "85", "1", "12", "0"};
    // Token checks come first: {TK5}'s user state reads as "<null>", and the login case writes
    // TOKEN-LOGIN for {U1} and reads its user back. The packaging-barcode case first finds the
    // product id of a 14-digit barcode, then reads that product by id and barcode, expecting the
    // same id back; the toggle case flips {PE1}'s cash-withdrawal flag and expects '0' after it.
    return {
        {"employee app: token check", TokenUserStateSql("{TK5}"), 1, std::string("<null>")},
        {"employee app: login",
         Statements({UsersWithLoginSql("admin"), LoginRowSql("{U1}"),
                     InsertSessionTokenSql("TOKEN-LOGIN", "{U1}", "ANA ADMIN", "ZeltoWeb"), TokenUserSql("TOKEN-LOGIN")}),
         1, std::string("00000003-0000-0000-0000-000000000001")},
        {"employee app: product list of the fixed warehouse",
         Statements({WarehouseSql("{ARM}"), AppProductListSql({"{E1}", "{S1}", ""}, "")}), 4},
        {"employee app: one product", AppProductSql("{PR1}"), 3},
        {"employee app: product search by code or name", ProductSearchSql("REFRIGERANTE", ""), 2},
        {"employee app: product search by a packaging barcode",
         Statements({PackagingProductIdSql("17890000000014"),
                     PackagingProductSql("00000004-0000-0000-0000-000000000001", "17890000000014")}),
         1, std::string("00000004-0000-0000-0000-000000000001")},
        {"employee app: price changes of the week", Statements({TokenCompanySql("{TK1}"), WeekPriceChangesSql("{E1}")}),
         2},
        {"employee app: category menu below a category",
         Statements({CategoryMenuSql(true, ""), CategoryMenuSql(false, "('{C1}','{C2}','{C3}')"), CategoriesSql()}), 6,
         std::string("00000005-0000-0000-0000-000000000001")},
        {"employee app: stock of a company", StockByCompanySql("{E1}"), 4},
        {"employee app: prices of every product in every table", ProductPricesSql(), 9},
        {"employee app: product pictures", ProductImagesSql(), 2},
        {"employee app: people", PeopleSql(), 14},
        {"employee app: lines of the order with the highest total", HighestOrderSql(), 2, std::string("000103")},
        {"employee app: table orders", TableOrdersSql(), 5},
        {"employee app: lookup tables",
         Statements({LookupTableSql("empresa"), LookupTableSql("fornecedor"), LookupTableSql("icms")}), 2},
        {"employee app: pre-sale for an integration",
         Statements({PreSaleHeaderSql("1001"), PreSaleCustomerSql("1001"), PreSaleLinesSql("1001")}), 2},
        {"employee app: chat messages of a user", Statements({TokenUserSql("{TK2}"), ChatNotificationsSql("{U2}")}), 3},
        {"employee app: alerts of a user", AlertNotificationsSql("{U2}"), 3, std::string("12")},
        {"employee app: device poll of today's messages", DeviceNotificationsSql(device, 0), 3},
        {"employee app: device telemetry",
         Statements({DeviceTelemetryInsertSql(poll, "TELEMETRIA-1"),
                     "select batterypercent from deviceextrainfo where deviceextrainfo_id = 'TELEMETRIA-1'"}),
         1, std::string("85")},
        {"employee app: occurrence posted from the app",
         Statements({SessionOfTokenSql("{TK2}"), OccurrenceExistsSql("{OC5}")}), 1},
        {"employee app: collect a delivery manifest",
         Statements({DeviceOwnerPersonSql(device), TokenUserSql(device), ManifestSql("{OC5}"),
                     MarkManifestCollectedSql("{OC5}", DateTime::Now()), DeliveryControlSql("{OC5}"),
                     ManifestItemsSql("{OC5}")}),
         1},
        {"employee app: deliveries still open on a device",
         Statements({PendingDeliveriesSql(device), DeliveryReasonsSql()}), 3},
        {"employee app: tax id of a device's company", DeviceCompanyCnpjSql(device), 1,
         std::string("11222333000181")},
        {"employee app: newest position of each device", CollaboratorPositionsSql(), 2},
        {"employee app: today's track of a user", CollaboratorTrackSql("{P4}"), 1, std::string("-23.5505")},
        {"employee app: cash withdrawal settings", CashWithdrawalSettingsSql(), 2,
         std::string("00000036-0000-0000-0000-000000000001")},
        {"employee app: toggle cash withdrawal",
         Statements({ToggleCashWithdrawalSql("{PE1}"),
                     "select flagpermitesaquepdv from pessoaempresa where pessoaempresa_id = '{PE1}'"}),
         1, std::string("0")},
        {"employee app: shift calendar", ShiftCalendarSql("{E1}"), -1},
        {"employee app: shift calendar of every company", ShiftCalendarSql(""), -1},
        {"employee app: label and collector queues",
         Statements({QueueLabelSql("{PR3}", "{E1}"), QueueCollectedItemSql("{PR3}", "{E1}", "{U2}"),
                     QueueCollectedItemSql("{PR3}", "{E1}", "{U2}"), LabelQueueCountSql(), CollectorQueueCountSql(),
                     LabelQueueSql("{E1}"), ClearLabelQueueSql("{E1}"),
                     "select concat((select count(*) from filaimpressaoetiqueta), ' ', (select count(*) from"
                     " filacoletor))"}),
         1, std::string("1 3")},
    };
}

// The employee app's results screens, the supplier's views and the mobile dashboard.
std::vector<RouteSql> ResultsCases() {
    using namespace jobs;
    // Midnight of today: the dashboard cases pass it as both ends of their range, so each reads a
    // single day.
    const DateTime today = DateTime::Now().DatePart();
    // Year and month of today, counted below as months since year 0 so that subtracting thirteen
    // can cross year ends.
    const DateParts parts = today.Decode();
    // The dashboard's history starts on the first day of the month thirteen months back.
    const int months = parts.year * 12 + parts.month - 1 - 13;
    // For month 3 of a year Y: Y*12 + 3 - 1 - 13 = (Y-1)*12 + 1, giving month 2 of year Y-1; for
    // month 1: Y*12 - 13 = (Y-2)*12 + 11, giving month 12 of year Y-2.
    const DateTime history_start = *DateTime::FromParts(months / 12, months % 12 + 1, 1);
    // The supplier cases all take supplier {P8}, with company {E1} for its returns stock; the
    // best- and worst-seller cases differ only in their flag, and the two open-titles statements
    // read titulo and titulopagar for the same supplier. The dashboard's monthly cases pass
    // history_start, so their range starts thirteen whole months before the current one, while the
    // other dashboard cases read today alone.
    return {
        {"results: user of a token", TokenUserSql("{TK1}"), 1, std::string("00000003-0000-0000-0000-000000000001")},
        {"results: goal champion of the previous month", GoalChampionSql(), 1, std::string("10.00")},
        {"results: staff of the champion", CompanyStaffSql("{E1}"), 3},
        {"results: product mix of the month", ProductMixSql(), 1},
        {"results: items per sale of the month", ItemsPerSaleSql(), 1},
        {"results: cash bag by seal number", CashBagSql("LACRE001"), 1},
        {"results: registers of a cash bag", CashBagRegistersSql("LACRE001"), 2, std::string("LOJA BAIRRO")},
        {"results: largest sale per company this month", LargestSalesSql(), 2},
        {"results: daily sales of the month", DailySalesSql("{E1}"), -1},
        {"results: daily sales of every company", DailySalesSql(""), -1},
        {"results: goal performance of the month", StoreGoalPerformanceSql("{E1}", true), 1},
        {"results: goal performance without money figures", StoreGoalPerformanceSql("{E1}", false), 1},
        {"results: six-month goal history", SixMonthSalesSql("{E1}", true), -1},
        {"results: goal of each company this month", StoreGoalsSql(true), 2, std::string("000001")},
        {"results: weekly goals of the month", WeekGoalsSql("{E1}"), -1},
        {"results: absences per company this month", MonthAbsencesSql(), 2, std::string("000001")},
        {"results: opening and closing times of today", RegisterOpeningStatusSql(), 2},
        {"results: open registers of today", DayCashStatusSql(), 1, std::string("00000065-0000-0000-0000-000000000001")},
        {"results: staff with most absences", TopAbsencesSql(), 3, std::string("2")},
        // ---------------------------------------------------------------- supplier queries
        {"supplier: desktop session of the supplier", DesktopSessionSupplierSql("{US1}"), 1,
         std::string("00000002-0000-0000-0000-000000000008")},
        {"supplier: products in the returns stock", SupplierReturnsStockItemsSql("{E1}", "{P8}"), 2,
         std::string("9093BBCA-39BC-40D2-859F-17E1FC18B726")},
        {"supplier: value of the returns stock", SupplierReturnsStockTotalSql("{E1}", "{P8}"), 1},
        {"supplier: best sellers of the last month", SupplierBestSellersSql("{P8}", true), -1},
        {"supplier: worst sellers of the last month", SupplierBestSellersSql("{P8}", false), -1},
        {"supplier: open receivables and payables",
         Statements({SupplierOpenTitlesSql("titulo", "{P8}"), SupplierOpenTitlesSql("titulopagar", "{P8}")}), 1},
        {"supplier: invoices not yet released", SupplierNotesInReceiptSql("{P8}", false), 1},
        {"supplier: invoices released for receipt", SupplierNotesInReceiptSql("{P8}", true), 1},
        {"supplier: last scheduled visit", SupplierVisitDaySql("{P8}"), 1},
        // ---------------------------------------------------------------- mobile dashboard
        {"mobile dashboard: title, open registers and sales of today",
         Statements({DashboardCompanySql("{E1}"), DashboardOpenRegistersSql(today, today, "{E1}"),
                     DashboardPeriodSalesSql(today, today, "{E1}")}),
         1, std::string("125.0000")},
        {"mobile dashboard: returns of today", DashboardReturnsSql(today, today, "{E1}"), 1, std::string("15.0000")},
        {"mobile dashboard: monthly sales from the history's first month",
         DashboardMonthlySalesSql(history_start, "{E1}"), -1},
        {"mobile dashboard: monthly sales of every company", DashboardMonthlySalesSql(history_start, ""), -1},
    };
}

// One column of a row the saver writes; a null value leaves it null, a
// date-time column takes the moment of the call.
struct SaverColumn {
    // Column name, written both into the description's Field and as the row's field name.
    const char* name;
    // Picks the setter in OneSaverRow: money, 32-bit int, date-time, or text for any other kind.
    FieldKind kind;
    // Null leaves the column null; for a date-time column any non-null text, "now" included, only
    // says to set it, since DateTime::Now() is what gets written.
    const char* value;
};

// The saver's layout of `table` (keyed by its first column) for one new row
// of `columns`, left in `row`.
SaverLayout OneSaverRow(const char* table, std::initializer_list<SaverColumn> columns, DataSet& row) {
    // A column description built here from `columns`, one record per column with Field and Key,
    // handed to BuildSaverLayout with the row.
    DataSet metadata;
    // Field holds the column name, Key "PRI" or empty; 64 and 3 are the declared text sizes.
    metadata.AddField("Field", FieldKind::kText, 64);
    metadata.AddField("Key", FieldKind::kText, 3);
    // Created after both fields are declared and before the first Append.
    metadata.CreateDataSet();
    for (const SaverColumn& c : columns) {
        // Append, fill, Post: one description record per column, in the order `columns` lists
        // them.
        metadata.Append();
        metadata["Field"].SetString(c.name);
        // Only the first column is marked PRI, so the layout keys on it: pedido_id and
        // auditoriaexclusao_id in the two uses below.
        metadata["Key"].SetString(c.name == columns.begin()->name ? "PRI" : "");
        metadata.Post();
        // Every row field is declared with size 36, whatever its kind.
        row.AddField(c.name, c.kind, 36);
    }
    // The row's fields are all added first, then the dataset is created and one new record
    // appended to fill.
    row.CreateDataSet();
    row.Append();
    for (const SaverColumn& c : columns) {
        if (!c.value) continue;
        // Money text is parsed and the result dereferenced; int text goes through std::stoi, which
        // throws on text that is not a number.
        if (c.kind == FieldKind::kMoney)
            row[c.name].SetMoney(*Money::Parse(c.value));
        else if (c.kind == FieldKind::kInt32)
            row[c.name].SetInt(std::stoi(c.value));
        else if (c.kind == FieldKind::kDateTime)
            row[c.name].SetDateTime(DateTime::Now());
        else
            row[c.name].SetString(c.value);
    }
    // Posting stores the filled record, so CurrentRow() below sees the values.
    row.Post();
    // The layout comes from the table name, the description and the posted row; the row stays with
    // the caller to build statements from.
    return BuildSaverLayout(table, metadata, row);
}

// The saver's own statements for one row of `pedido`: the existence check,
// the insert, an update of two columns, the delete, and the check again.
std::string SaverStatements() {
    // The row outlives the layout call so the same record can be read for the insert and then
    // edited for the update and delete.
    DataSet row;
    // Seven columns of pedido; flagfaturado has no value, so it stays null in the row.
    const SaverLayout layout = OneSaverRow("pedido",
                                           {
                                               {"pedido_id", FieldKind::kText, "PEDIDO-SALVO"},
                                               {"numero", FieldKind::kText, "000200"},
                                               {"numeromesa", FieldKind::kText, "20"},
                                               {"empresa_id", FieldKind::kText, "{E1}"},
                                               {"valortotal", FieldKind::kMoney, "12.5"},
                                               {"valortotalprodutos", FieldKind::kMoney, "12.5"},
                                               {"flagfaturado", FieldKind::kText, nullptr},
                                           },
                                           row);
    // Built before the edit, the insert carries table 20 and total 12.5; the update built after it
    // carries 21 and 13.5.
    const std::string inserted = BuildInsertSql(layout, row.CurrentRow());
    // Edit puts the same record back into edit state; only numeromesa and valortotal change before
    // Post.
    row.Edit();
    row["numeromesa"].SetString("21");
    row["valortotal"].SetMoney(*Money::Parse("13.5"));
    row.Post();
    // Joined with ";\n" into one multi-statement text: exists, insert, update, delete, exists;
    // after the delete the second check no longer finds PEDIDO-SALVO, and the case expects 0.
    return BuildExistsSql("pedido", "pedido_id", "PEDIDO-SALVO") + ";\n" + inserted + ";\n" +
           BuildUpdateSql(layout, row.CurrentRow()) + ";\n" + BuildDeleteSql(layout, row.CurrentRow()) + ";\n" +
           BuildExistsSql("pedido", "pedido_id", "PEDIDO-SALVO");
}

// The audit row a soft delete leaves, written by the saver as the desktop
// controller writes it (no user: the service's own deletes).
std::string AuditRowInsert() {
    // The audit row of a soft delete of product {PR7}: no user, module 0, the table and key
    // column, the id and the reason.
    DataSet row;
    // datahora's text is never written: the date-time kind makes OneSaverRow set the current
    // moment.
    const SaverLayout layout = OneSaverRow("auditoriaexclusao",
                                           {
                                               {"auditoriaexclusao_id", FieldKind::kText, "AUDITORIA-1"},
                                               {"usuario_id", FieldKind::kText, nullptr},
                                               {"idmodulo", FieldKind::kInt32, "0"},
                                               {"tabela", FieldKind::kText, "produto"},
                                               {"campochave", FieldKind::kText, "produto_id"},
                                               {"id", FieldKind::kText, "{PR7}"},
                                               {"justificativa", FieldKind::kText,
                                                "Produto fora de linha definitivamente"},
                                               {"datahora", FieldKind::kDateTime, "now"},
                                           },
                                           row);
    // Only the insert; its case runs the soft delete before it and counts auditoriaexclusao rows
    // after, expecting 1.
    return BuildInsertSql(layout, row.CurrentRow());
}

// The data layer's own statements under the routes: counters, permissions,
// the picture export, table shapes and exports, the saver and its table
// controller, trees, named locks and the server's clock, each
// the text its builder returns. Where a case checks a value the builder's
// columns do not lead with, a last statement of the test's own reads it.
std::vector<RouteSql> DataLayerCases() {
    // The action whose permission lets a user list every user's pre-sales, checked for two users
    // below with opposite results.
    const char* kAllUsersAction = "actAcessarPedidosUsuarios";
    // A user that is not privileged yet holds that action's permission, read back as '1'.
    const char* kPlainUser = "00000003-0000-0000-0000-000000000006";
    // Ids the export, cascade and tree cases expect as their leading value.
    const char* kCategory2 = "00000005-0000-0000-0000-000000000002";
    const char* kCategory3 = "00000005-0000-0000-0000-000000000003";
    // The lock name as SQL text, built from "teste" and "Chave 1 " with its trailing space; the
    // last case places it straight into is_free_lock(...).
    const std::string kLockName = NamedLockNameSql("teste", "Chave 1 ");
    // The order-number case walks the pedido.numero counter: touch, lock, upsert to 106, read, ask
    // whether code 000106 (six digits) is in use, set 107 and read again, ending on "107". A
    // counter with no row takes the upsert's first value, 1, not "valor + 1". The session-settings
    // case applies lock bound 7 in two forms and reads both lock-wait variables joined by '|', so
    // "7|7" shows each took the bound.
    return {
        {"data layer: picture export pages",
         Statements({PicturePageSql("", 10), PicturePageSql("{IMG1}", 10), PictureBytesSql("{IMG3}")}), 1},
        {"data layer: permission of a profile for an action",
         Statements({HolderPermissionSql("{PERFIL}", "", "actCancelarItem"),
                     "select p.flag from permissao p where p.usuario_id = '{PERFIL}'"
                     " and p.compname = 'actCancelarItem'"}),
         1, std::string("1")},
        {"data layer: user permission by form and component",
         Statements({PermissionUserSql("{U3}"), HolderPermissionSql("{U3}", "4002", kAllUsersAction),
                     "select coalesce(max(p.flag), '0') from permissao p where p.usuario_id = '{U3}'"
                     " and p.formname = '4002' and p.compname = 'actAcessarPedidosUsuarios'"}),
         1, std::string("0")},
        {"data layer: a user that is not privileged but may list every user's pre-sales",
         Statements({PermissionUserSql(kPlainUser), HolderPermissionSql(kPlainUser, "4002", kAllUsersAction),
                     std::string("select p.flag from permissao p where p.usuario_id = '") + kPlainUser +
                         "' and p.formname = '4002' and p.compname = 'actAcessarPedidosUsuarios'"}),
         1, std::string("1")},
        {"data layer: order numbers from the counter",
         Statements({SequenceTouchSql("pedido", "numero"), SequenceLockSql("pedido", "numero"),
                     SequenceUpsertSql("pedido", "numero", "106", "'106'"), SequenceValueSql("pedido", "numero"),
                     CodeInUseSql("pedido", "numero", "000106"), SequenceSetSql("pedido", "numero", "107"),
                     SequenceValueSql("pedido", "numero")}),
         1, std::string("107")},
        {"data layer: a counter that does not exist yet",
         Statements({SequenceUpsertSql("produto", "codigo", "1", "valor + 1"), SequenceValueSql("produto", "codigo")}),
         1, std::string("1")},
        {"data layer: column list of a table", TableColumnsSql("pedido"), 28, std::string("pedido_id")},
        {"data layer: empty dataset of a table", EmptyTableSql("pedido"), 0},
        {"data layer: row-state saver insert, update and delete", SaverStatements(), 0},
        {"data layer: soft-delete audit row",
         Statements({SoftDeleteSql("produto", "produto_id", "1", "{PR7}"), AuditRowInsert(),
                     "select count(*) from auditoriaexclusao"}),
         1, std::string("1")},
        {"data layer: server time", Statements({ServerNowSql(true), ServerNowSql(false)}), 1},
        {"data layer: server packet limit", ServerPacketLimitSql(), 1},
        // The forms this server knows (MariaDB names the isolation variable
        // tx_isolation too): each bounds both lock waits.
        {"data layer: session settings with their lock bound",
         Statements({SessionSettingsSql(0, 7), SessionSettingsSql(2, 7), SessionIsolationSql(),
                     "select concat(@@session.lock_wait_timeout, '|', @@session.innodb_lock_wait_timeout)"}),
         1, std::string("7|7")},
        // None on "pedido"; "filacoletor" numbers its rows itself.
        {"data layer: what sees a table's insert order",
         Statements({InsertOrderWitnessesSql("pedido"), InsertOrderWitnessesSql("filacoletor")}), 1, std::string("1")},
        // The demo's categories: C2 under C1, C3 under C2.
        {"data layer: a table export's rows, all and of one record",
         Statements({TableExportRowsSql("categoria", "", ""), TableExportRowsSql("categoria", "categoria_id", "{C2}")}),
         1, std::string(kCategory2)},
        {"data layer: the table controller's select, opened plain and on a condition with an order",
         Statements({ControllerOpenSql(ControllerSelectSql("categoria"), "", ""),
                     ControllerOpenSql(ControllerSelectSql("categoria"), "t.parent_id = '{C1}'", " order by t.codigo")}),
         1, std::string("N")},
        {"data layer: the ids a soft delete's cascade reaches",
         CascadeIdsSql("categoria", "categoria_id", "parent_id", "{C1}"), 1, std::string(kCategory2)},
        {"data layer: one level of a tree's ids", ChildIdsSql("categoria", "{C2}"), 1, std::string(kCategory3)},
        // Taken twice by one session, the lock is free only after two releases.
        {"data layer: a named lock taken, taken again and given back",
         Statements({TakeNamedLockSql(kLockName), WaitNamedLockSql(kLockName, 1), ReleaseNamedLockSql(kLockName),
                     ReleaseNamedLockSql(kLockName), "select is_free_lock(" + kLockName + ")"}),
         1, std::string("1")},
    };
}

// Names the database this suite's tests run against; RouteSqlSuite reads it from kDatabase.
struct AppRouteSqlDatabase {
    static constexpr const char* kDatabase = "dbapps";
};
using AppRouteSql = RouteSqlSuite<AppRouteSqlDatabase>;

// Each test passes one list of cases to Expect, so a failure is reported under the app whose list
// holds it.
TEST_F(AppRouteSql, DataLayer) {
    Expect(DataLayerCases());
}

TEST_F(AppRouteSql, SessionsAndManagerApp) {
    Expect(ManagerAppCases());
}

// The employee app's list is the longest and mixes reads with writes such as the login token,
// telemetry, the cash-withdrawal toggle and the label queues.
TEST_F(AppRouteSql, EmployeeApp) {
    Expect(EmployeeAppCases());
}

// The results, supplier and dashboard list computes its dates from today each time it is built.
TEST_F(AppRouteSql, ResultsSupplierAndDashboard) {
    Expect(ResultsCases());
}

// Several pre-sale cases write to {PV1}: an item removed, the customer named, the pre-sale closed.
TEST_F(AppRouteSql, PreSaleApp) {
    Expect(PreSaleCases());
}

// The waiter list includes the close-a-table case, which rewrites {PD1}'s pre-sale and its lines.
TEST_F(AppRouteSql, WaiterApp) {
    Expect(WaiterCases());
}

}  // namespace
}  // namespace zelto::test
