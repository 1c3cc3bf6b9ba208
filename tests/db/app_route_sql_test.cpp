// The SQL of the app routes (manager, waiter, employee and pre-sale apps) and
// of the data layer's helpers runs against the demo store. A failure names a
// gap of the schema or of the demo data. Where a route's statement has a
// builder, the case runs the builder's text, so it follows the real SQL.
#include "data/dataset.h"
#include "data/saver_statements.h"
#include "services/endpoint_kit/desktop_lock.h"
#include "services/endpoint_kit/session_token_sql.h"
#include "services/jobs/catalogue_sql.h"
#include "services/jobs/field_sql.h"
#include "services/jobs/notifications_sql.h"
#include "services/jobs/operations.h"
#include "services/jobs/records_sql.h"
#include "services/jobs/session_sql.h"
#include "services/prevenda/closing_sql.h"
#include "services/prevenda/reads_sql.h"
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

// The statements of one case, in the order the route runs them.
std::string Statements(std::initializer_list<std::string> statements) {
    std::string joined;
    for (const std::string& statement : statements) joined += (joined.empty() ? "" : ";\n") + statement;
    return joined;
}

// The session tokens every app endpoint checks, and the manager app's routes.
std::vector<RouteSql> ManagerAppCases() {
    const SalesMonitorPeriod& last_month = SalesMonitorPeriodFor("MESANT");
    const SalesMonitorPeriod& today = SalesMonitorPeriodFor("HOJE");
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
         Statements({InsertManagerTokenSql("0C7B2D4E-1111-2222-3333-444455556666", "{U1}", "ANA ADMIN"),
                     "select count(*) from usuariosessaotoken where usuario_id = '{U1}'"}),
         1, std::string("2")},
        {"manager app: picture cache of a person", PictureSql("{IMG3}"), 1},
        {"manager app and pre-sales: record open on another device", RecordLockSql("prevenda", "{PV4}"), 1},
        {"manager app: pending remote approvals of today", secure_sql::PendingReleases(), 4},
        {"manager app: one remote approval", secure_sql::ReleaseById("{LR1}"), 1},
        {"manager app: answer a remote approval",
         Statements({secure_sql::TokenUser("{TK2}"), secure_sql::ReleaseRow("{LR1}"),
                     secure_sql::StoreAnswer("{LR1}", "{U2}", "Pode dar", DateTime::Now(), false),
                     "select descontosolicitado <= 15 from liberacaoremota where liberacaoremota_id = '{LR1}'"
                     " and flagliberado = '1'"}),
         1, std::string("1")},
        {"manager app: dashboard counters",
         Statements({secure_sql::OpenRequestCountSql(), secure_sql::SalesOfYesterdaySql(), secure_sql::SalesOfWeekSql(),
                     secure_sql::SalesOfMonthSql(), secure_sql::SalesOfTodaySql()}),
         1, std::string("165.0000")},
        {"manager app: sales monitor from the daily totals", SalesSummarySql(last_month.summary_where), 1,
         std::string("01")},
        {"manager app: sales monitor live", SalesLiveSql(today.live_where), 2, std::string("01")},
        {"manager app: data collection of a device",
         Statements({secure_sql::UserCodeSql("{U2}"),
                     secure_sql::InsertCollectionSql("COLETA-1", "1245140309", "GONDOLA 2", 12),
                     secure_sql::InsertCollectionItemSql("COLETA-1-1", "COLETA-1", "000001", *Money::Parse("3")),
                     "select flagexcluido from coletadados where coletadados_id = 'COLETA-1'"}),
         1, std::string("0")},
    };
}

// The waiter app's routes.
std::vector<RouteSql> WaiterCases() {
    using namespace restaurante;
    return {
        {"waiter: home page companies", CompaniesSql(), 2},
        {"waiter: open orders on tables", GridOrdersSql(false), 3},
        {"waiter: open orders on tabs", GridOrdersSql(true), 1, std::string("00000055-0000-0000-0000-000000000002")},
        {"waiter: lines of a table's open order", OrderLinesSql("p.numeromesa", "p.numeromesa", "5"), 3},
        {"waiter: lines of an open order by its id",
         OrderLinesSql("p.numeromesa, p.numerocomanda", "p.numerocomanda", "{PD2}"), 1},
        {"waiter: an invoiced table has no open order", OrderLinesSql("p.numeromesa", "p.numeromesa", "3"), 0},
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
    using namespace jobs::field;
    const std::string device = "356938035643809";
    DevicePoll poll{device, "-23.55", "-46.63", "gps", "10", "0", "85", "1", "12", "0"};
    return {
        {"employee app: token check", TokenUserStateSql("{TK5}"), 1, std::string("<null>")},
        {"employee app: login",
         Statements({UsersWithLoginSql("admin"), LoginRowSql("{U1}"),
                     InsertSessionTokenSql("TOKEN-LOGIN", "{U1}", "ANA ADMIN"), TokenUserSql("TOKEN-LOGIN")}),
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

// Shared terms of the results queries.
const char* const kMonthStart = "ADDDATE(LAST_DAY(SUBDATE(CURRENT_DATE(), INTERVAL 1 MONTH)),1)";
const char* const kMonthEnd = "LAST_DAY(CURRENT_DATE())";
const char* const kGoalCompany = "EXISTS(select 1 from metavenda mt where mt.empresa_id = ";

std::string CurrentMonth(const std::string& column) {
    return "DATE(" + column + ") >= " + kMonthStart + " and DATE(" + column + ") <= " + kMonthEnd;
}

std::string MonthNameCase(const std::string& expression) {
    return "case " + expression +
           " when 'January' then 'Janeiro' when 'February' then 'Fevereiro' when 'March' then 'Marco' "
           "when 'April' then 'Abril' when 'May' then 'Maio' when 'June' then 'Junho' when 'July' then 'Julho' "
           "when 'August' then 'Agosto' when 'September' then 'Setembro' when 'October' then 'Outubro' "
           "when 'November' then 'Novembro' when 'December' then 'Dezembro' end";
}

std::string ShiftEvents(const std::string& columns, const std::string& filter) {
    return "select " + columns +
           " from escalaservico e left join escalaservicopessoa ep on (ep.escalaservico_id = e.escalaservico_id) "
           "left join empresa em on (em.empresa_id = e.empresa_id) left join pessoa pe on (pe.pessoa_id = "
           "em.pessoa_id) left join pessoa p on (p.pessoa_id = ep.pessoa_id) left join turnocolaborador t on "
           "(t.turnocolaborador_id = p.turnocolaborador_id) left join turnocolaborador te on (te.turnocolaborador_id "
           "= ep.turnocolaborador_id) where ep.pessoa_id = p.pessoa_id and p.colaboradorempresa_id <> \"\" and "
           "coalesce(e.flagexcluido, \"0\") = \"0\" and e.empresa_id = '{E1}' " + filter;
}

// The saver's own statements for one row of `pedido`: the existence check,
// the insert, an update of two columns, the delete, and the check again.
std::string SaverStatements() {
    DataSet metadata;
    metadata.AddField("Field", FieldKind::kText, 64);
    metadata.AddField("Key", FieldKind::kText, 3);
    metadata.CreateDataSet();
    DataSet row;
    const struct {
        const char* name;
        FieldKind kind;
        const char* value;  // nullptr: null
    } columns[] = {
        {"pedido_id", FieldKind::kText, "PEDIDO-SALVO"}, {"numero", FieldKind::kText, "000200"},
        {"numeromesa", FieldKind::kText, "20"},          {"empresa_id", FieldKind::kText, "{E1}"},
        {"valortotal", FieldKind::kMoney, "12.5"},       {"valortotalprodutos", FieldKind::kMoney, "12.5"},
        {"flagfaturado", FieldKind::kText, nullptr},
    };
    for (const auto& c : columns) {
        metadata.Append();
        metadata["Field"].SetString(c.name);
        metadata["Key"].SetString(std::string_view(c.name) == "pedido_id" ? "PRI" : "");
        metadata.Post();
        row.AddField(c.name, c.kind, 36);
    }
    row.CreateDataSet();
    row.Append();
    for (const auto& c : columns) {
        if (!c.value) continue;
        if (c.kind == FieldKind::kMoney)
            row[c.name].SetMoney(*Money::Parse(c.value));
        else
            row[c.name].SetString(c.value);
    }
    row.Post();
    const SaverLayout layout = BuildSaverLayout("pedido", metadata, row);
    const std::string inserted = BuildInsertSql(layout, row.CurrentRow());
    row.Edit();
    row["numeromesa"].SetString("21");
    row["valortotal"].SetMoney(*Money::Parse("13.5"));
    row.Post();
    return BuildExistsSql("pedido", "pedido_id", "PEDIDO-SALVO") + ";\n" + inserted + ";\n" +
           BuildUpdateSql(layout, row.CurrentRow()) + ";\n" + BuildDeleteSql(layout, row.CurrentRow()) + ";\n" +
           BuildExistsSql("pedido", "pedido_id", "PEDIDO-SALVO");
}

std::vector<RouteSql> AppCases() {
    const std::string valid_sale =
        "coalesce(s.flagcancelado,'0')= '0' and coalesce(s.flagexcluido,'0')='0' and n.flagtipooperacao = '1'";
    return {
        // ---------------------------------------------------------------- results queries
        {"results: user of a token",
         "select us.usuario_id pessoa_id, u.empresa_id, u.flagprivilegiado, us.datahoralogin from usuariosessaotoken us "
         "left join usuario u on (u.usuario_id = us.usuario_id) where us.usuariosessaotoken_id = '{TK1}'",
         1, std::string("00000003-0000-0000-0000-000000000001")},
        {"results: goal champion of the previous month",
         "select CAST((((sum(m.valor_realizado) - sum(m.valor_realizado_troca))/ sum(m.valor))-1)*100 as "
         "Decimal(15,2)) crescimento, pe.nome nome_empresa, pe.codigo cofigo_empresa, pe.nomecontato nome_gerente, "
         "m.empresa_id, coalesce(pe.imagem_id,'semimagem') imagem_id, " +
             MonthNameCase("MONTHNAME(m.data)") +
             " nome_mes from metavenda m left join empresa e on (e.empresa_id = m.empresa_id) left join pessoa pe on "
             "(pe.pessoa_id = e.pessoa_id) where DATE(m.data) >= ADDDATE(LAST_DAY(SUBDATE(CURRENT_DATE(), INTERVAL 2 "
             "MONTH)),1) and DATE(m.data) <= LAST_DAY(SUBDATE(CURRENT_DATE(), INTERVAL 1 MONTH)) GROUP BY "
             "m.empresa_id order by 1 desc limit 1",
         1, std::string("10.00")},
        {"results: staff of the champion",
         "select nome, coalesce(imagem_id,'semimagem') imagem_id from pessoa p where p.colaboradorempresa_id = '{E1}' "
         "and coalesce(flagexcluido,0)=0 and coalesce(flagdemissao,0)=0",
         3},
        {"results: product mix of the month",
         "select t.* , Cast((t.mix_vendido/t.mix_total)*100 as Decimal(15,2)) part from (select count(DISTINCT "
         "mp.produto_id) mix_vendido, (select count(*) from produto x where coalesce(x.flagexcluido,0)=0) mix_total from "
         "movimentosaidaproduto mp inner join movimentosaida m on (m.movimentosaida_id = mp.movimentosaida_id) inner join "
         "naturezaoperacao n on (n.naturezaoperacao_id = m.naturezaoperacao_id) inner join produto p on (p.produto_id = "
         "mp.produto_id) where coalesce(mp.flagcancelado,0)=0 and coalesce(m.flagcancelado,0)=0 and "
         "coalesce(m.flagexcluido,0)=0 and coalesce(n.flagtipooperacao,1)=1 and coalesce(p.flagservico,0)=0 and m.data "
         "<= LAST_DAY(CURRENT_DATE()) and m.data >= " + std::string(kMonthStart) + " and " + kGoalCompany +
             "m.empresa_id)) t",
         1},
        {"results: items per sale of the month",
         "select s.qtd_produto_venda, s.qtd_venda, (s.qtd_produto_venda / s.qtd_venda) media_qtd_itens from (select "
         "count(mp.movimentosaidaproduto_id) qtd_produto_venda, count(m.movimentosaida_id) qtd_venda from movimentosaida "
         "m inner join movimentosaidaproduto mp on (mp.movimentosaida_id = m.movimentosaida_id) where "
         "coalesce(m.flagcancelado,0)=0 and coalesce(m.flagexcluido,0)=0 and coalesce(m.flagtipooperacao,1)=1 and "
         "coalesce(mp.flagcancelado,0)=0 and m.data <= LAST_DAY(CURRENT_DATE()) and m.data >= " +
             std::string(kMonthStart) + ") s",
         1},
        {"results: cash bag by seal number", R"(
select pe.nome nome_empresa, u.nome nome_usuariomalote, numerolacre, coalesce(pu.imagem_id,'semimagem') imagem_id,
       max(f.datahora) datahora_fechamento, sum(f.saldo) saldo, sum(f.vendabruta) vendabruta, sum(f.vendaliquida) vendaliquida,
       sum(f.vendacancelada) cancelamentos, sum(f.sangria) sangrias, COUNT(f.fechamentocaixa_id) qtde_caixa
  from fechamentocaixa f left join aberturacaixa a on (a.aberturacaixa_id = f.aberturacaixa_id)
  left join usuario u on (u.usuario_id = f.malote_usuario_id) left join empresa e on (e.empresa_id = f.empresa_id)
  left join pessoa pe on (pe.pessoa_id = e.pessoa_id) left join usuario uf on (uf.usuario_id = f.malote_usuario_id)
  left join pessoa pu on (pu.pessoa_id = uf.pessoa_id)
 where f.numerolacre = 'LACRE001';
select sum(f.saldo) from fechamentocaixa f where f.numerolacre = 'LACRE001')",
         1, std::string("500.0000")},
        {"results: registers of a cash bag", R"(
select pe.nome nome_empresa, a.datahora datahora_abertura, f.datahora datahora_fechamento, coalesce(pu.imagem_id,'semimagem') imagem_id,
       numerocaixa, ua.nome nome_usuariocaixa, uf.nome nome_usuariocaixafechamento, f.saldo, u.nome nome_usuariomalote
  from fechamentocaixa f left join aberturacaixa a on (a.aberturacaixa_id = f.aberturacaixa_id)
  left join usuario u on (u.usuario_id = f.malote_usuario_id) left join usuario uf on (uf.usuario_id = f.usuario_id)
  left join usuario ua on (ua.usuario_id = a.usuario_id) left join empresa e on (e.empresa_id = f.empresa_id)
  left join pessoa pe on (pe.pessoa_id = e.pessoa_id) left join pessoa pu on (pu.pessoa_id = uf.pessoa_id)
 where f.numerolacre = 'LACRE001' ORDER BY a.datahora)",
         2, std::string("LOJA BAIRRO")},
        {"results: largest sale per company this month",
         "select m.empresa_id, pe.codigo codigo_empresa, pe.nome nome_empresa, pv.nome nome_vendedor, max(m.valortotal) "
         "valor_venda, numeromovimento, data, time(m.datacadastro) hora, u.login nome_usuario, "
         "coalesce(p.imagem_id,'semimagem') imagem_id from movimentosaida m left join empresa e on (e.empresa_id = "
         "m.empresa_id) left join pessoa pe on (pe.pessoa_id = e.pessoa_id) left join pessoa pv on (pv.pessoa_id = "
         "m.vendedor_pessoa_id) left join naturezaoperacao n on (n.naturezaoperacao_id = m.naturezaoperacao_id) left "
         "join usuario u on (u.usuario_id = m.usuario_id) left join pessoa p on (p.pessoa_id = u.pessoa_id) where "
         "n.flagtipooperacao = 1 and coalesce(m.flagcancelado,0)=0 and " + CurrentMonth("m.data") + " and " +
             kGoalCompany + "m.empresa_id) GROUP BY m.empresa_id order by 5 desc limit 3",
         2},
        {"results: daily sales of the month",
         "select Day(m.data) dia, cast(sum(m.valortotal)/10000 as decimal(15,0)) valor from movimentosaida m where "
         "(1=1) and " + CurrentMonth("m.data") + " and m.empresa_id = '{E1}' GROUP BY m.data",
         -1},
        {"results: goal performance of the month",
         "select cast(((t.valorvenda - t.valortroca) / t.valormeta) * 100 as DECIMAL(15,1)) percentural_indicador, "
         "cast((t.valortroca / t.valorvenda) * 100 as decimal(15,1)) percentural_devolucao, "
         "cast((((t.valorvenda - t.valortroca) / t.valormeta) * 100 / DAYOFMONTH(now())) * day(last_day(now())) as "
         "DECIMAL(15,1)) percentual_projecao, if(((t.valorvenda - t.valortroca) / DAYOFMONTH(now())) * "
         "day(last_day(now())) > t.valormeta, 'success', 'danger') badge, t.valorvenda, t.valortroca, t.valormeta from "
         "(select CAST(sum(m.valor) as Decimal(15,2)) valormeta, (select sum(s.valortotal) from movimentosaida s inner "
         "join naturezaoperacao n on (n.naturezaoperacao_id = s.naturezaoperacao_id) where " + valid_sale + " and " +
             CurrentMonth("s.data") + " and " + kGoalCompany +
             "s.empresa_id) and s.empresa_id = '{E1}') valorvenda, coalesce((select sum(mp.valor) from "
             "movimentosaidapagamento mp left join movimentosaida ms on (ms.movimentosaida_id = mp.movimentosaida_id) "
             "where mp.nomecondicaopagamento = 'TROCA' and coalesce(ms.flagcancelado,'0')='0' and "
             "coalesce(ms.flagexcluido,'0')='0' and " + CurrentMonth("ms.data") + " and " + kGoalCompany +
             "ms.empresa_id) and ms.empresa_id = '{E1}'), 0.0000) valortroca, pe.codigo, pe.nome from metavenda m left "
             "join empresa e on (e.empresa_id = m.empresa_id) left join pessoa pe on (pe.pessoa_id = e.pessoa_id) where " +
             CurrentMonth("m.data") + " and m.empresa_id = '{E1}') t",
         1},
        {"results: six-month goal history",
         "select mes, t.valor_venda - t.valortroca venda_liquida, t.valor_meta, t.valor_venda, t.valortroca, "
         "CAST((((t.valor_venda-t.valortroca)/t.valor_meta)* 100) as decimal(15,0)) part, " + MonthNameCase("mes") +
             " meses from (select MONTHNAME(m.data) mes, sum(m.valor) valor_meta, (select sum(ms.valortotal) from "
             "movimentosaida ms inner join naturezaoperacao n on (n.naturezaoperacao_id = ms.naturezaoperacao_id) where "
             "DATE(ms.data) >= ADDDATE(LAST_DAY(SUBDATE(CURRENT_DATE(), INTERVAL 6 MONTH)),1) and DATE(ms.data) <= "
             "LAST_DAY(CURRENT_DATE()) and MONTHNAME(ms.data) = MONTHNAME(m.data) and coalesce(ms.flagcancelado,0)=0 and "
             "coalesce(ms.flagexcluido,0)=0 and n.flagtipooperacao = 1 and ms.empresa_id = '{E1}') valor_venda, "
             "coalesce((select sum(mp.valor) from movimentosaidapagamento mp left join movimentosaida s on "
             "(s.movimentosaida_id = mp.movimentosaida_id) inner join naturezaoperacao nop on (nop.naturezaoperacao_id = "
             "s.naturezaoperacao_id) where mp.tipopagamento = 6 and nop.flagtipooperacao = 1 and DATE(s.data) >= "
             "ADDDATE(LAST_DAY(SUBDATE(CURRENT_DATE(), INTERVAL 6 MONTH)),1) and MONTHNAME(s.data) = MONTHNAME(m.data) "
             "and coalesce(s.flagcancelado,0)=0 and coalesce(s.flagexcluido,0)=0 and s.empresa_id = '{E1}' and " +
             kGoalCompany + "s.empresa_id)), 0.0000) valortroca from metavenda m left join empresa e on (e.empresa_id = "
             "m.empresa_id) left join pessoa pe on (pe.pessoa_id = e.pessoa_id) where DATE(m.data) >= "
             "ADDDATE(LAST_DAY(SUBDATE(CURRENT_DATE(), INTERVAL 6 MONTH)),1) and DATE(m.data) <= LAST_DAY(CURRENT_DATE()) "
             "and m.empresa_id = '{E1}' GROUP BY MONTHNAME(m.data) ORDER BY (m.data)) t",
         -1},
        {"results: goal of each company this month",
         "select t.*, CAST((((t.valorvenda-t.valortroca) /t.valormeta)*100) AS DECIMAL(15,1)) Atingido from (select "
         "pe.codigo, pe.nome, CAST(sum(m.valor) as Decimal(15,2)) valormeta, (select CAST(sum(s.valortotal) As "
         "Decimal(15,2)) from movimentosaida s inner join naturezaoperacao n on (n.naturezaoperacao_id = "
         "s.naturezaoperacao_id) where " + valid_sale + " and " + CurrentMonth("s.data") +
             " and s.empresa_id = m.empresa_id) valorvenda, coalesce((select sum(mp.valor) from movimentosaidapagamento "
             "mp left join movimentosaida ms on (ms.movimentosaida_id = mp.movimentosaida_id) where "
             "mp.nomecondicaopagamento = 'TROCA' and coalesce(ms.flagcancelado,'0')='0' and "
             "coalesce(ms.flagexcluido,'0')='0' and " + CurrentMonth("ms.data") +
             " and ms.empresa_id = m.empresa_id GROUP BY ms.empresa_id, mp.nomecondicaopagamento), 0.0000) valortroca "
             "from metavenda m left join empresa e on (e.empresa_id = m.empresa_id) left join pessoa pe on (pe.pessoa_id "
             "= e.pessoa_id) where " + CurrentMonth("m.data") + " GROUP BY m.empresa_id order by 1) t",
         2, std::string("000001")},
        {"results: weekly goals of the month",
         "select 1 sequencia, s.semana, s.venda_total, s.valor_meta, cast((s.venda_total/s.valor_meta)*100 as "
         "decimal(15,0)) part from (select sum(mt.valor) valor_meta, WEEK(mt.data) semana, empresa_id, (select "
         "sum(m.valortotal) from movimentosaida m inner join naturezaoperacao n on (n.naturezaoperacao_id = "
         "m.naturezaoperacao_id) where coalesce(m.flagcancelado,'0')='0' and coalesce(m.flagexcluido,'0')='0' and "
         "n.flagtipooperacao = 1 and m.empresa_id = '{E1}' and m.data >= " + std::string(kMonthStart) +
             " and m.data <= LAST_DAY(CURDATE()) and WEEK(m.data) = WEEK(mt.data)) venda_total from metavenda mt where "
             "(1=1) and mt.empresa_id = '{E1}' and date(mt.data) >= ADDDATE(LAST_DAY(SUBDATE(CURDATE(), INTERVAL 1 "
             "MONTH)), 1) and date(mt.data) <= LAST_DAY(CURDATE()) GROUP BY WEEK(mt.data) order by mt.data) s",
         -1},
        {"results: absences per company this month",
         "select t.*, if(t.faltas <= 0, 'blue', 'red') color from (select pe.codigo, pe.nome empresa, (select COUNT(*) "
         "from ocorrenciacolaborador o where o.flagfinalidade = 8 and o.dataeventoinicio >= date(DATE_SUB(now(), "
         "INTERVAL DAYOFMONTH(now())-1 DAY)) and o.dataeventoinicio <= (last_day(now())) and "
         "coalesce(o.flagexcluido,'0')='0' and o.empresa_id = e.empresa_id) faltas from empresa e left join pessoa pe "
         "on (pe.pessoa_id = e.pessoa_id) where coalesce(e.flagexcluido,'0')='0' and coalesce(pe.flagexcluido,'0')='0' "
         "and EXISTS(select 1 from pessoa pc where pc.colaboradorempresa_id = e.empresa_id)) t where t.faltas >0 order "
         "by faltas desc, codigo",
         2, std::string("000001")},
        {"results: opening and closing times of today",
         "select t.*, TIME_FORMAT(loja_aberturacaixa, '%H:%i') open_shop, TIME_FORMAT(loja_fechamentocaixa, '%H:%i') "
         "close_shop, case when loja_aberturacaixa <= \"08:00:00\" and loja_aberturacaixa >= \"00:00:01\" then "
         "\"bgm-white\" when loja_aberturacaixa <= \"08:10:00\" and loja_aberturacaixa >= \"08:01:00\" then "
         "\"bgm-amber\" when loja_aberturacaixa > \"08:10:00\" then \"bgm-pink\" when loja_aberturacaixa = '' then "
         "\"bgm-gray\" end card from (select e.empresa_id, pe.codigo empresa_codigo, pe.nome empresa_nome, "
         "coalesce((select time(Min(a.datahora)) from aberturacaixa a where a.empresa_id = e.empresa_id and "
         "date(a.datahora) = date(now())), '') loja_aberturacaixa, coalesce((select Time(Max(f.datahora)) from "
         "fechamentocaixa f where f.empresa_id = e.empresa_id and date(f.datahora) = date(now())), '') "
         "loja_fechamentocaixa from empresa e inner join pessoa pe on (pe.pessoa_id = e.pessoa_id) where "
         "coalesce(pe.flagexcluido,'0')='0' and " + std::string(kGoalCompany) + "e.empresa_id)) t order by "
         "t.empresa_codigo",
         2},
        {"results: open registers of today", R"(
select a.aberturacaixa_id, u.nome operador, c.nome, c.tipopagamento, pe.nome nome_empresa, u.nome nome_usuario,
       coalesce(p.imagem_id,'semimagem') imagem_id, TIME_FORMAT(a.datahora, "%H:%i") hora, e.pdv_valormaximocaixa,
       if((sum(if(mc.flagtipo = 'C', mc.valor, -mc.valor)) / e.pdv_valormaximocaixa) * 100 >= 90, 'true', '') extratc,
       sum(if(mc.flagtipo = 'C', mc.valor, -mc.valor)) saldo, if(c.flagtef = 1, sum(mc.valor), 0000.00) valorinformado,
       case when (sum(if(mc.flagtipo = 'C', mc.valor, -mc.valor)) / e.pdv_valormaximocaixa) * 100 < 70 then 'info'
            when (sum(if(mc.flagtipo = 'C', mc.valor, -mc.valor)) / e.pdv_valormaximocaixa) * 100 > 90 then 'danger'
            when (sum(if(mc.flagtipo = 'C', mc.valor, -mc.valor)) / e.pdv_valormaximocaixa) * 100 > 70 then 'warning' end status_bar,
       CAST((sum(if(mc.flagtipo = 'C', mc.valor, -mc.valor)) / e.pdv_valormaximocaixa) * 100 AS DECIMAL(15,0)) status_next_extract
  from movimentocaixa mc inner join condicaopagamento c on (c.condicaopagamento_id = mc.condicaopagamento_id)
  left join aberturacaixa a on (a.aberturacaixa_id = mc.aberturacaixa_id) left join usuario u on (u.usuario_id = a.usuario_id)
  left join empresa e on (e.empresa_id = a.empresa_id) left join pessoa pe on (pe.pessoa_id = e.pessoa_id)
  left join pessoa p on (p.pessoa_id = u.pessoa_id)
 where coalesce(flagcancelado,'0')='0' and coalesce(mc.flagexcluido,'0')='0' and date(a.datahora) = date(now())
   and c.tipopagamento = 1 and not EXISTS(select 1 from fechamentocaixa fc where fc.aberturacaixa_id = a.aberturacaixa_id)
   and EXISTS(select 1 from metavenda mt where mt.empresa_id = a.empresa_id)
 group by 1,2,3 order by 11 desc)",
         1, std::string("00000065-0000-0000-0000-000000000001")},
        {"results: staff with most absences", R"(
select COUNT(*) qtd, p.apelido nome_colaborador, pe.nome nome_empresa, pe.nomecontato nome_responsavel, coalesce(p.imagem_id,'semimagem') imagem_id
  from ocorrenciacolaborador o left join pessoa p on (p.pessoa_id = o.pessoa_id) left join empresa e on (e.empresa_id = o.empresa_id)
  left join pessoa pe on (pe.pessoa_id = e.pessoa_id)
 where o.flagfinalidade = 8 and o.dataeventoinicio >= date(DATE_SUB(now(), INTERVAL DAYOFMONTH(now())-1 DAY))
   and o.dataeventoinicio <= (last_day(now())) and coalesce(o.flagexcluido,'0')='0'
 GROUP BY o.pessoa_id ORDER BY qtd DESC, nome_empresa limit 10)",
         3, std::string("2")},
        // ---------------------------------------------------------------- supplier queries
        {"supplier: desktop session of the supplier",
         "select us.usuario_id pessoa_id from usuariosessao us where us.usuariosessao_id = '{US1}'", 1,
         std::string("00000002-0000-0000-0000-000000000008")},
        {"supplier: products in the returns stock", R"(
select pe.empresa_id, pe.produto_id, fornecedor_pessoa_id, coalesce(p.nome,'Nao informado') nome_produto,
       coalesce(p.codigo,'Nao informado') codigo_produto, CONCAT('../public/img/', p.imagem_id, '.jpg') urlimg,
       coalesce(p.imagem_id,'semimagem') imagem_id,
       (select CONCAT_WS('-', pp.codigo, pp.nome) from produtopessoa pp where pp.pessoa_id = p.fornecedor_pessoa_id and pp.produto_id = p.produto_id limit 1) produto_nome_fornecedor,
       pe.quantidade, ep.custofinal, pe.quantidade * ep.custofinal valortotal
  from produtoestoque pe left join produto p on (p.produto_id = pe.produto_id)
  left join estruturacustoproduto ep on (ep.produto_id = pe.produto_id) left join pessoa ps on (ps.pessoa_id = p.fornecedor_pessoa_id)
  left join empresa e on (e.empresa_id = pe.empresa_id)
 where p.produto_id = pe.produto_id and pe.estoque_id = e.rma_estoque_id and ep.estruturacusto_id = e.estruturacusto_id
   and pe.empresa_id  = '{E1}' and p.fornecedor_pessoa_id  = '{P8}' group by 1,2 order by 11 desc)",
         2, std::string("9093BBCA-39BC-40D2-859F-17E1FC18B726")},
        {"supplier: value of the returns stock", R"(
select sum((pe.quantidade * ep.custofinal)) valortotal
  from produtoestoque pe left join produto p on (p.produto_id = pe.produto_id)
  left join estruturacustoproduto ep on (ep.produto_id = pe.produto_id) left join pessoa ps on (ps.pessoa_id = p.fornecedor_pessoa_id)
  left join empresa e on (e.empresa_id = pe.empresa_id)
 where p.produto_id = pe.produto_id and pe.estoque_id = e.rma_estoque_id and ep.estruturacusto_id = e.estruturacusto_id
   and pe.empresa_id  = '{E1}' and p.fornecedor_pessoa_id  = '{P8}' and pe.quantidade >0)",
         1, std::string("27.00000000")},
        {"supplier: best sellers of the last month", R"(
select mp.produto_id, pp.codigo, p.eantributavel, coalesce(pp.nome, p.nome) nome, SUBDATE(CURRENT_DATE(), INTERVAL 1 MONTH) dataini,
       coalesce(p.imagem_id,'semimagem') imagem_id, sum(mp.valortotal) ValorTotal, sum(mp.quantidadecomercial) QtdTotal
  from movimentosaidaproduto mp inner join movimentosaida ms on (ms.movimentosaida_id = mp.movimentosaida_id)
  left join naturezaoperacao n on (n.naturezaoperacao_id = ms.naturezaoperacao_id) left join produtopessoa pp on (pp.produto_id = mp.produto_id)
  left join produto p on (p.produto_id = pp.produto_id)
 where coalesce(ms.flagtipooperacao,1) = 1 and n.flagentradasaida  = 'S' and n.flagmovimentaestoque  = '1' and pp.produto_id = mp.produto_id
   and coalesce(mp.flagcancelado,0)=0 and coalesce(ms.flagcancelado,0)=0 and ms.data >= SUBDATE(CURRENT_DATE(), INTERVAL 1 MONTH)
   and pp.pessoa_id = '{P8}' and coalesce(p.flagexcluido,0)=0 and coalesce(ms.flagexcluido,0)=0
 GROUP BY 1 ORDER BY 8 DESC LIMIT 5)",
         -1},
        {"supplier: open receivables and payables", R"(
select CAST(sum(t.valor) as decimal(15,4)) valortotal from titulo t where coalesce(flagexcluido,0)=0 and coalesce(flagcancelado,0)=0
   and coalesce(flagquitado,0)=0 and t.flagquitado <> 1 and t.pessoa_id = '{P8}';
select CAST(sum(t.valor) as decimal(15,4)) valortotal from titulopagar t where coalesce(flagexcluido,0)=0 and coalesce(flagcancelado,0)=0
   and coalesce(flagquitado,0)=0 and t.flagquitado <> 1 and t.pessoa_id = '{P8}')",
         1, std::string("1000.0000")},
        {"supplier: invoices not yet released", R"(
select em_razaosocial, pl.nome nome_empresa, pessoa_destinatario_id, vl_doc, date(d.dt_doc) data_emissao, num_doc, obs, flagprocessado,
       flagconciliacaopedido, (select max(f.datavencimento) from documentonferecebidofatura f where f.documentonferecebido_id = d.documentonferecebido_id) datavencimento,
       ind_oper, desc_nat_op
  from documentonferecebido d left join pessoa pl on (pl.pessoa_id = d.pessoa_destinatario_id)
 where coalesce(d.flagprocessado,0)=0 and coalesce(d.flagexcluido,0)=0 and d.ind_oper = 1 and d.pessoa_emitente_id = '{P8}'
   and not exists (select 1 from ocorrenciaproduto op where op.tabela_id = d.documentonferecebido_id and op.tabela = 'documentonferecebido'
                   and coalesce(op.flagexcluido,0)=0)
 order by d.dt_doc)",
         1, std::string("FORNECEDOR BEBIDAS LTDA")},
        {"supplier: invoices released for receipt", R"(
select num_doc from documentonferecebido d left join pessoa pl on (pl.pessoa_id = d.pessoa_destinatario_id)
 where coalesce(d.flagprocessado,0)=0 and coalesce(d.flagexcluido,0)=0 and d.ind_oper = 1 and d.pessoa_emitente_id = '{P8}'
   and exists (select 1 from ocorrenciaproduto op where op.tabela_id = d.documentonferecebido_id and op.tabela = 'documentonferecebido'
               and coalesce(op.flagexcluido,0)=0 and coalesce(op.flagfinalizada,0)=0)
 order by d.dt_doc)",
         1, std::string("1002")},
        {"supplier: last scheduled visit",
         "select a.dataagendamento from atendimento a where a.pessoa_id = '{P8}' order by a.dataagendamento desc limit 1",
         1, std::string("2025-03-15 14:00:00")},
        // ---------------------------------------------------------------- mobile dashboard
        {"mobile dashboard: title, open registers and sales of today", R"(
select p.nome, p.cnpj, e.empresa_id from empresa e inner join pessoa p on (p.pessoa_id = e.pessoa_id) where e.empresa_id = '{E1}';
select count(*) caixaaberto from aberturacaixa a where not EXISTS (select 1 from fechamentocaixa f where f.aberturacaixa_id = a.aberturacaixa_id)
   and date(a.datahora) >= CURDATE() and date(a.datahora) <= CURDATE() and a.empresa_id = '{E1}';
select sum(valortotal) valortotalvenda, count(*) quantidade from movimentosaida m where coalesce(m.flagcancelado,0)=0
   and coalesce(m.flagtipooperacao,1) = 1 and m.data >= CURDATE() and m.data <= CURDATE() and m.empresa_id = '{E1}')",
         1, std::string("125.0000")},
        {"mobile dashboard: services, deliveries, discounts, cancellations and returns", R"(
select sum(valortotal) from movimentosaida m where coalesce(m.flagcancelado,0)=0 and coalesce(m.flagtipooperacao,1) = 1
   and m.flagservico = 1 and m.data >= CURDATE() and m.data <= CURDATE();
select sum(valortotal) from movimentosaida m where coalesce(m.flagcancelado,0)=0 and coalesce(m.flagtipooperacao,1) = 1
   and m.flagentrega = 1 and m.data >= CURDATE() and m.data <= CURDATE() and m.empresa_id = '{E1}';
select sum(valordesconto) from movimentosaida m where coalesce(m.flagcancelado,0)=0 and coalesce(m.flagtipooperacao,1) = 1
   and m.data >= CURDATE() and m.data <= CURDATE() and m.empresa_id = '{E1}';
select sum(valortotal) from movimentosaida m where coalesce(m.flagcancelado,0)=1 and coalesce(m.flagtipooperacao,1) = 1
   and m.data >= CURDATE() and m.data <= CURDATE() and m.empresa_id = '{E1}';
select sum(valortotal) from movimentoentrada m inner join naturezaoperacao n on (n.naturezaoperacao_id = m.naturezaoperacao_id)
 where coalesce(m.flagcancelado,0)=0 and n.flagtipooperacao = 3 and m.data >= CURDATE() and m.data <= CURDATE() and m.empresa_id = '{E1}')",
         1, std::string("15.0000")},
        {"mobile dashboard: sales of the month, previous month and year", R"(
select sum(valortotal) from movimentosaida m where coalesce(m.flagcancelado,0)=0 and coalesce(m.flagtipooperacao,1) = 1
   and m.data between ADDDATE(LAST_DAY(SUBDATE(CURDATE(), INTERVAL 1 MONTH)),1) and LAST_DAY(CURDATE());
select sum(valortotal) from movimentosaida m where coalesce(m.flagcancelado,0)=0 and coalesce(m.flagtipooperacao,1) = 1
   and m.data >= MAKEDATE(YEAR(CURDATE()), 1);
select sum(valortotal) from movimentosaida m where coalesce(m.flagcancelado,0)=0 and coalesce(m.flagtipooperacao,1) = 1
   and m.data between ADDDATE(LAST_DAY(SUBDATE(CURDATE(), INTERVAL 2 MONTH)),1) and LAST_DAY(SUBDATE(CURDATE(), INTERVAL 1 MONTH)) and m.empresa_id = '{E1}')",
         1, std::string("300.0000")},
        {"mobile dashboard: thirteen-month history", "select concat(" + MonthNameCase("MONTHNAME(ms.data)") +
             ", '-', year(ms.data)) nome_mes, DATE_FORMAT(ms.data, '%Y-%m-01') data, TRUNCATE(sum(ms.valortotal),2) "
             "valor, count(ms.movimentosaida_id) qtde, TRUNCATE(sum(ms.valortotal)/count(ms.movimentosaida_id),2) "
             "ticket, (select sum(mp.valor) from movimentosaidapagamento mp where mp.movimentosaida_id = "
             "ms.movimentosaida_id and mp.tipopagamento = 6) valor_realizado_troca from movimentosaida ms where ms.data "
             ">= DATE_ADD(ADDDATE(LAST_DAY(SUBDATE(CURDATE(), INTERVAL 1 MONTH)), 1),INTERVAL -13 MONTH ) and ms.data <= "
             "LAST_DAY(SUBDATE(CURDATE(), INTERVAL 1 MONTH)) and coalesce(ms.flagcancelado,0)=0 and "
             "coalesce(ms.flagexcluido,0)=0 and coalesce(ms.flagtipooperacao,1)=1 group by 1,2 order by ms.data desc",
         2},
        // ---------------------------------------------------------------- data layer
        {"data layer: picture export pages", R"(
select count(1) c from imagem;
select i.imagem, i.imagem_id from imagem i where i.imagem is not null order by i.imagem_id limit 0, 10)",
         3},
        {"data layer: permission of a profile for an action", R"(
select ps.*, p.flag, if(p.compname is null,'X','N') myflagoperacao, p.permissao_id, '{PERFIL}' usuario_id, ps.compname, ps.formname, 'kestrova2' modulo
  from permissaosistema ps left join permissao p on ((ps.compname = p.compname) and (p.formname=ps.formname) and (p.usuario_id = '{PERFIL}'))
 where (1=1) and ps.compname = 'actCancelarItem' order by ps.numero, ps.categoria, ps.caption;
select p.flag from permissaosistema ps left join permissao p on ((ps.compname = p.compname) and (p.formname=ps.formname) and (p.usuario_id = '{PERFIL}'))
 where (1=1) and ps.compname = 'actCancelarItem' order by ps.numero, ps.categoria, ps.caption)",
         1, std::string("1")},
        {"data layer: user permission by form and component", R"(
select usuario_id, perfil_id, flagprivilegiado from usuario where usuario_id = '{U3}';
select 1 from permissaosistema where formname = '4002' and compname = 'actAcessarPedidosUsuarios' limit 1;
select p.flag, ps.*, if(p.permissao_id is null,'X','N') myflagoperacao, p.permissao_id, '{U3}' usuario_id, ps.compname, ps.formname, 'kestrova2' modulo
  from permissaosistema ps left join permissao p on (p.compname = ps.compname and p.formname = ps.formname and p.usuario_id = '{U3}')
 where ps.formname = '4002' and ps.compname = 'actAcessarPedidosUsuarios' order by ps.numero, ps.categoria, ps.caption)",
         1, std::string("0")},
        {"data layer: a user that is not privileged but may list every user's pre-sales", R"(
select flagprivilegiado, perfil_id from usuario where usuario_id = '00000003-0000-0000-0000-000000000006' and flagprivilegiado = '0' and perfil_id is null;
select p.flag, ps.*, if(p.permissao_id is null,'X','N') myflagoperacao, p.permissao_id, '00000003-0000-0000-0000-000000000006' usuario_id, ps.compname, ps.formname, 'kestrova2' modulo
  from permissaosistema ps left join permissao p on (p.compname = ps.compname and p.formname = ps.formname and p.usuario_id = '00000003-0000-0000-0000-000000000006')
 where ps.formname = '4002' and ps.compname = 'actAcessarPedidosUsuarios' order by ps.numero, ps.categoria, ps.caption)",
         1, std::string("1")},
        {"data layer: order numbers from the counter", R"(
update sequencia set tabela = tabela where tabela = 'pedido' and campo = 'numero';
select valor, prefixo from sequencia where tabela = 'pedido' and campo = 'numero' FOR UPDATE;
insert into sequencia(tabela, campo, valor)  values ('pedido','numero','106') on duplicate key   update valor = '106';
select valor from sequencia where tabela = 'pedido' and campo = 'numero';
select 1   from pedido where numero='000106';
select valor from sequencia where tabela = 'pedido' and campo = 'numero')",
         1, std::string("106")},
        {"data layer: a counter that does not exist yet", R"(
insert into sequencia(tabela, campo, valor)  values ('produto','codigo','1') on duplicate key   update valor = '1';
select valor from sequencia where tabela = 'produto' and campo = 'codigo')",
         1, std::string("1")},
        {"data layer: column list of a table", "show columns from pedido", 28, std::string("pedido_id")},
        {"data layer: empty dataset of a table", "select 'N' myflagoperacao, x.*   from pedido x  where (1<>1) ", 0},
        {"data layer: row-state saver insert, update and delete", SaverStatements(), 0},
        {"data layer: soft-delete audit row", R"(
update produto   set flagexcluido = '1' where produto_id = '{PR7}';
insert into auditoriaexclusao (auditoriaexclusao_id, usuario_id, idmodulo, tabela, campochave, id, justificativa, datahora)
values ('AUDITORIA-1', null, '0', 'produto', 'produto_id', '{PR7}', 'Produto fora de linha definitivamente', now());
select count(*) from auditoriaexclusao)",
         1, std::string("1")},
        {"data layer: server time", "SELECT NOW() DATA; ", 1},
    };
}

class AppRouteSql : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db_ = new TestDatabase("dbapps"); }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }
    static TestDatabase* db_;
};
TestDatabase* AppRouteSql::db_ = nullptr;

TEST_F(AppRouteSql, RunsAgainstTheDemoStore) {
    SqlSession session(*db_);
    for (const std::string& failure : RunRouteSql(session, AppCases())) ADD_FAILURE() << failure;
}

TEST_F(AppRouteSql, SessionsAndManagerApp) {
    SqlSession session(*db_);
    for (const std::string& failure : RunRouteSql(session, ManagerAppCases())) ADD_FAILURE() << failure;
}

TEST_F(AppRouteSql, EmployeeApp) {
    SqlSession session(*db_);
    for (const std::string& failure : RunRouteSql(session, EmployeeAppCases())) ADD_FAILURE() << failure;
}

TEST_F(AppRouteSql, PreSaleApp) {
    SqlSession session(*db_);
    for (const std::string& failure : RunRouteSql(session, PreSaleCases())) ADD_FAILURE() << failure;
}

TEST_F(AppRouteSql, WaiterApp) {
    SqlSession session(*db_);
    for (const std::string& failure : RunRouteSql(session, WaiterCases())) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace zelto::test
