// The SQL of the store and point-of-sale routes and of the load generators
// runs against the demo store, one table of cases for the core and one for
// the bridge, each statement the text its builder returns. A failure here
// names a gap of the schema (a missing table or column, a column that makes a
// join ambiguous, a type that breaks a comparison), of the demo data or of a
// builder.
#include "services/bridge/general_load_sql.h"
#include "services/bridge/home_pages_sql.h"
#include "services/bridge/load_downloads_sql.h"
#include "services/bridge/load_generation_sql.h"
#include "services/bridge/pdv_load_sql.h"
#include "services/bridge/plu_file_sql.h"
#include "services/bridge/status_and_clock_sql.h"
#include "services/core/credit_sql.h"
#include "services/core/online_presales_sql.h"
#include "services/core/promotions_sql.h"
#include "services/core/stock_counts_sql.h"
#include "services/core/store_pages_sql.h"
#include "services/core/supplier_files_sql.h"
#include "services/endpoint_kit/terminal_status_sql.h"
#include "tests/db/demo_ids_support.h"
#include "tests/db/sql_session_support.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <map>

#include "util/text_format.h"

namespace zelto::test {
namespace {

// The core's routes.
std::vector<RouteSql> CoreCases() {
    // Two tills of one company that report no files, load or version.
    const TerminalStatus first_till{"11222333000181", "{E1}", "001", "", "", "", "", "", "PDV01"};
    // Both tills share the company and differ in terminal number and name; the status case below
    // reports the first till twice and still counts two rows, so each report's delete removes that
    // till's earlier row before its insert.
    const TerminalStatus second_till{"11222333000181", "{E1}", "002", "", "", "", "", "", "PDV02"};
    // Each entry gives a name, the SQL (several statements joined by Statements or by ";\n"), the
    // number of rows expected and, where given, the first value expected; WithDemoIds is applied
    // where an expected value holds a placeholder. Several cases write to the store (claiming a
    // promotion, marking a count processed, invoicing a pre-sale, closing sold pre-sales,
    // reporting terminal status), and the online pre-sales count notes rows an earlier close
    // wrote, so moving or removing an entry can change the counts of later ones.
    return {
        // ---------------------------------------------------------------- stock counts
        {"core: read an occurrence", core::OccurrenceSql("{OC1}"), 1},
        {"core: process a count, stock at finish from the movements",
         Statements({std::string(core::kDropStockAtFinishSql), core::CreateStockAtFinishSql("{OC1}", false),
                     core::ApplyStockAtFinishSql("{OC1}"),
                     "select codigo from ocorrenciaprodutoitem where ocorrenciaproduto_id = '{OC1}'"
                     " and quantidadeinformada <> quantidadeestoque"}),
         1, "12-345"},
        {"core: process a count, stock at finish from the daily position",
         Statements({std::string(core::kDropStockAtFinishSql), core::CreateStockAtFinishSql("{OC1}", true),
                     "select count(*) from tmp_ocorrencia_estoque"}),
         1, "3"},
        // The count's finish time, then the last stock processing and movement.
        {"core: process a count, times of the finish, the last processing and movement", core::StockTimesSql("{OC1}"),
         1, "2025-03-10 18:00:00"},
        {"core: process a count, mark processed and copy the divergent items",
         Statements({core::LockOccurrenceSql("{OC1}"), core::MarkProcessedSql("{OC1}", "{U1}", "RECONTAGEM"),
                     core::CopyDivergentItemsSql("{OC1}", "RECONTAGEM"), core::StampRecountSql("RECONTAGEM"),
                     core::OccurrenceItemsSql("RECONTAGEM")}),
         2},
        {"core: occurrences of a company since a date",
         core::OccurrenceListSql(ParseIsoDate("2025-03-01"), "", "{E1}"), 6},
        {"core: items of an occurrence", core::OccurrenceItemListSql(DateTime(), "{OC1}", ""), 3},
        {"core: open purchase orders", core::PurchaseOrderListSql(ParseIsoDate("2025-01-01"), "", "{E1}"), 1},
        {"core: items of the open purchase orders", core::PurchaseOrderItemListSql(DateTime(), "", "{E1}"), 2},
        {"core: occurrence page header", core::OccurrencePageHeaderSql("{OC1}"), 1},
        {"core: occurrence page items", core::OccurrencePageItemsSql("{OC1}"), 3},
        {"core: invoice key of a delivery occurrence", core::OccurrenceInvoiceKeySql("{OC5}"), 1,
         "35250311222333000181550010000012341000012345"},
        {"core: products of a storage location", core::ProductsByLocationSql("{L1}"), 2},
        {"core: stock rows of a company", core::ProductStockSql("{E1}", "{S1}"), 4},
        // ---------------------------------------------------------------- promotions and coupons
        {"core: authorised flash promotions of a company",
         core::FlashPromotionsSql(ParseIsoDate("2025-01-01"), "", "{E1}"), 2},
        {"core: one authorised flash promotion by id",
         core::FlashPromotionsSql(DateTime(), "00000087-0000-0000-0000-000000000002", ""), 1,
         "00000087-0000-0000-0000-000000000002"},
        {"core: flash promotion for a terminal", core::FlashPromotionForPosSql("RELAMPAGO1", "{E1}", false), 1},
        {"core: open flash promotion for a terminal", core::FlashPromotionForPosSql("RELAMPAGO2", "{E1}", true), 0},
        {"core: claim a flash promotion",
         Statements({core::ClaimFlashPromotionSql("RELAMPAGO1"),
                     core::MarkFlashPromotionProcessedSql("00000087-0000-0000-0000-000000000001",
                                                          *DateTime::FromParts(2025, 3, 10, 14, 30)),
                     "select concat(count(*), ' ', max(datahoraprocessamento)) from promocaorelampago p"
                     " where p.codigo = 'RELAMPAGO1' and flagprocessado = '1'"}),
         1, "1 2025-03-10 00:00:00"},
        {"core: label of an unknown flash promotion", core::LockFlashPromotionSql("NENHUMA"), 0},
        {"core: discount coupon by code", core::DiscountCouponSql("DESCONTO10"), 1},
        {"core: discount coupon by id", core::DiscountCouponSql("00000088-0000-0000-0000-000000000002"), 1,
         "00000088-0000-0000-0000-000000000002"},
        {"core: gift voucher coupon", core::GiftVoucherCouponSql("VALE80"), 1},
        {"core: CresceVendas settings", std::string(core::kCresceVendasIntegrationsSql), 1},
        {"core: gift list", core::GiftListSql("LISTA001"), 1},
        // ---------------------------------------------------------------- products, people, pages
        {"core: newest version of an app",
         Statements({core::SystemVersionIdSql("ZeltoJob"), core::SystemVersionSql("2")}), 1, "2"},
        {"core: person by id, CPF or CNPJ", core::PersonSql("12345678909"), 1, WithDemoIds("{P5}")},
        {"core: a person's company data", core::PersonCompanySql("{P5}", "{E1}"), 1},
        {"core: postal code", core::AddressByCepSql("01001000"), 1},
        {"core: print layouts", core::LayoutsSql("CUPOM"), 1},
        {"core: product by barcode", core::ProductByCodeSql("7890000000017"), 1},
        {"core: product by packaging barcode", core::ProductByPackagingSql("17890000000014"), 1,
         WithDemoIds("{PR1}")},
        {"core: data collection of a device", core::DataCollectionSql("1245140309"), 2},
        {"core: users changed lately", core::RecentUsersSql(ParseIsoDate("2024-01-05")), 3},
        {"core: persons of the users changed lately", core::RecentUserPersonsSql(ParseIsoDate("2024-01-05")), 4},
        {"core: product detail", Statements({core::ProductRowSql("{PR1}"), core::ProductPicturesSql("{PR1}")}), -1},
        {"core: product detail, stock of the companies' own stocks", core::ProductStockRowsSql("{PR1}"), 3},
        {"core: product detail, stock per company", core::ProductCompanyStocksSql("{PR1}"), 2, "000001"},
        {"core: product page", core::ProductPageSql("{PR1}"), 1},
        {"core: product page, stock per branch", core::ProductPageStocksSql("{PR1}"), 2, "LOJA CENTRO"},
        {"core: service rosters", core::ServiceRostersSql(DateTime(), "{ES1}", ""), 1},
        {"core: service roster people", core::ServiceRosterPeopleSql(DateTime(), "{ES1}", ""), 3},
        {"core: today's remote releases", core::TodaysRemoteReleasesSql(), 6},
        {"core: pre-sales waiting at the checkout", core::PreSalesForCheckoutSql(), 1, WithDemoIds("{PV1}")},
        // ---------------------------------------------------------------- pre-sales online
        {"core: online pre-sales, close those turned into sales", core::CloseSoldPreSalesSql()},
        {"core: online pre-sales of a company", core::OnlinePreSalesSql(ParseIsoDate("2025-01-01"), "", "{E1}"),
         8},  // with the pre-sale table 12's close wrote (no status)
        {"core: online pre-sales, items, payments, customers and contacts",
         Statements({core::OnlinePreSaleItemsSql(DateTime(), "{PV6}", ""),
                     core::OnlinePreSalePaymentsSql(DateTime(), "{PV6}", ""),
                     core::OnlinePreSaleCustomersSql(DateTime(), "{PV6}", ""),
                     core::OnlinePreSaleContactsSql(DateTime(), "{PV6}", "")}),
         1},
        {"core: one pre-sale with its delivery address", core::PreSaleDetailSql("A000036"), 1, WithDemoIds("{PV6}")},
        {"core: one pre-sale, contact and payments",
         Statements({core::PreSaleContactSql("A000036"), core::PreSalePaymentsSql("{PV6}")}), 1},
        {"core: invoice a pre-sale",
         Statements({core::LockPreSaleForInvoiceSql("{PV1}"), core::InvoicePreSaleSql("{PV1}", "DOC-1", "001"),
                     "select concat(documentocupom_id, ' ', flagprocessado) from prevenda where prevenda_id = '{PV1}'"}),
         1, "DOC-1 1"},
        {"core and bridge: terminal status report, the first till reporting twice",
         Statements({DeleteTerminalStatusSql(first_till), InsertTerminalStatusSql(first_till),
                     DeleteTerminalStatusSql(second_till), InsertTerminalStatusSql(second_till),
                     DeleteTerminalStatusSql(first_till), InsertTerminalStatusSql(first_till),
                     "select count(*) from statusterminalpdv where empresa_id = '{E1}'"}),
         1, "2"},
        {"core: generic table read", Statements({core::TableExistsSql("produto"), core::TableRowSql("produto", "{PR1}")}),
         1},
        {"core: delivery platform address and cached token",
         Statements({core::PlatformAddressSql(), core::CachedPlatformTokenSql(), core::PlatformStoreSql("{E1}")}), 1,
         "01"},
        {"core: delivery platform token cached", core::StorePlatformTokenSql("TOKEN", 3600)},
        // ---------------------------------------------------------------- credit and vouchers
        {"core: customer credit available",
         "select limitecredito - valoraberto from (" + core::CreditLimitSql("{E1}", "{P5}") + ") x", 1, "380.0000"},
        {"core: gift voucher balance", core::GiftVoucherBalanceSql("{V1}"), 1, "80.0000"},
        {"core: store credit balance of a customer at sharing companies",
         core::CompanyCreditSharingSql("{E1}") + ";\n" + core::PersonDocumentsSql("{P5}") + ";\n" +
             core::StoreCreditBalanceSql(core::StoreCreditPersonMatch("{P5}", "12345678909", ""),
                                         core::StoreCreditCompanyFilter("{E1}", true)),
         1, "105.0000"},
        {"core: open titles of a gift voucher, oldest first", core::OpenGiftVoucherTitlesSql("{V1}"), 2},
        {"core: open store-credit titles of a customer, by due date",
         core::OpenPayableTitlesSql(core::StoreCreditPersonMatch("{P5}", "12345678909", ""),
                                    core::StoreCreditCompanyFilter("{E1}", false)),
         2},
        {"core: settle payables, purchase links", core::PayablePurchaseLinksSql("{TP1}"), 1},
        // ---------------------------------------------------------------- supplier prices, reports
        {"core: stored picture", core::StoredPictureSql("{IMG3}"), 1},
        {"core: supplier price query, names", core::PersonNameByCnpjSql("11222333000181"), 1},
        {"core: supplier price list", core::SupplierPricesSql("22333444000155"), 2},
        {"core: partner people list", core::PartnerPeopleSql(), 8},
        {"core: stock settings of a company's products", core::CompanyProductsSql("{E1}"), 2},
        {"core: issued invoices report", core::IssuedInvoicesSql("2025-03-10", "2025-03-10"), 2, "LOJA CENTRO"},
        {"core: received invoices report", core::ReceivedInvoicesSql("2025-03-01", "2025-03-31"), 1},
    };
}

// The bridge's routes and the loads it generates.
std::vector<RouteSql> BridgeCases() {
    using namespace bridge;
    // A vector rather than a direct return, because the terminal load cases are appended to it
    // below, one per table of the load.
    std::vector<RouteSql> cases = {
        {"bridge: start page, newest load per company and type", NewestLoadsByCompanySql(), 4},
        {"bridge: ten newest loads", RecentLoadsSql(), 4, "000001"},
        {"bridge: newest load id of a price table", LatestLoadIdByPriceTableSql("11222333000262", "PDV"), 1,
         "250310080000"},
        {"bridge: newest terminal package of a company", LatestPdvLoadIdOfCompanySql("11222333000262"), 1,
         "250309080000"},
        {"bridge: company of a general load", LoadCompanyCnpjSql("250310070000"), 1, "11222333000181"},
        {"bridge: load definition by id or code", LoadDefinitionSql("01"), 1},
        {"bridge: server clock", ServerClockSql(), 1},
        // ---------------------------------------------------------------- terminal load
        {"terminal load: sale operation setting", SaleOperationSettingSql(), 1, WithDemoIds("{NO1}")},
        {"terminal load: companies", PdvCompaniesSql("{NO1}"), 2},
        {"terminal load: load id from the newest general load", NewestGeneralLoadIdSql(), 1},
        {"terminal load: control record", EmptyLoadHistorySql(), 0},
        // ---------------------------------------------------------------- general and JSON loads
        {"general load: company folder", CompanyCnpjSql("{E1}"), 1, "11222333000181"},
        {"general load: tables to export", Statements({LoadTableCountSql(), ExportedLoadTablesSql()}), 9},
        {"general load: the load tables' shape", EmptyLoadTablesSql(), 0},
        {"general load: products", ProductExportQuery("{T1}"), 7},
        {"general load: people, partial table", PersonExportQuery(true), 8},
        {"general load: people", PersonExportQuery(false), 14},
        {"general load: price rows", GeneralExportQuery("produtotabelapreco", false, "{T1}"), 9},
        {"general load: categories", GeneralExportQuery("categoria", false, "{T1}"), -1},
        {"general load: brands", GeneralExportQuery("marca", false, "{T1}"), 2},
        {"general load: shift plans", GeneralExportQuery("escalaservico", false, "{T1}"), -1},
        {"general load: coupons", GeneralExportQuery("cupomdesconto", false, "{T1}"), -1},
        {"general load: settings, by the name as the load table holds it",
         GeneralExportQuery("Configuracao", false, "{T1}"), -1},
        {"general load: units", GeneralExportQuery("unidademedida", false, "{T1}"), -1},
        {"JSON load: the demo's stored query of a table, read only",
         Statements({bridge::ReadOnlyTransactionSql(),
                     "select marca_id, codigo, nome from marca where coalesce(flagexcluido,'0')='0'"}),
         2},
        {"scale file: products and packagings", PluProductsSql("{T1}", "{EC1}"), 9, "0000000000001"},
        {"general load: rebuild the product summary",
         Statements({MainPriceTableSql(), DeleteProductSummarySql(), ProductSummaryInsertSql("{T1}"),
                     "select count(*) from produtoresumo"}),
         1, "9"},
    };
    // Every file of a terminal load, with the rows the demo store gives each.
    const std::map<std::string, std::pair<int, std::string>> pdv_rows = {
        {"usuario", {6, ""}},         {"permissao", {1, ""}},          {"pessoa", {8, ""}},
        {"condicaopagamento", {5, ""}}, {"caixafinanceiro", {1, ""}},  {"produto", {5, WithDemoIds("{PR1}")}},
        {"produtounidademedida", {2, ""}}, {"produtokit", {1, ""}},    {"categoria", {6, ""}},
        {"promocaoquantidadedesconto", {1, ""}}, {"promocaoitem", {1, ""}}, {"promocaoatacado", {1, ""}},
        {"promocaoquantidade", {1, ""}}, {"promocaoquantidadebrinde", {1, ""}}, {"promocaoprogressiva", {1, ""}},
        {"promocaodesconto", {1, ""}},  {"promocaodescontovalor", {1, ""}}, {"promocaorelampago", {1, ""}},
        {"contratoconvenio", {-1, ""}}, {"cupomdesconto", {2, ""}},  {"integracaocrescevendas", {1, ""}},
        {"cupompromocionalpadrao", {1, ""}},
    };
    // The case names are built at run time, so they live in this function-level static and outlive
    // the returned cases, which hold only pointers to them.
    static std::vector<std::string> names;  // RouteSql keeps the name's pointer
    // Clearing on each call leaves the cases of an earlier call pointing at freed names, so only
    // the newest call's table may be used.
    names.clear();
    // Reserving keeps push_back from reallocating, which would move the strings and leave earlier
    // c_str pointers dangling; this holds while the load yields at most 64 tables.
    names.reserve(64);
    // The terminal load builders get ids already resolved by WithDemoIds; e2 serves the second
    // pass below, with the same price table and scale ids.
    const std::string e1 = WithDemoIds("{E1}"), e2 = WithDemoIds("{E2}"), t1 = WithDemoIds("{T1}"),
                      ec1 = WithDemoIds("{EC1}");
    // One case for each table PdvTableQueries builds for the first company, named after the table,
    // with its expected row count and first value looked up in pdv_rows above.
    for (const PdvLoadQuery& query : PdvTableQueries({e1, t1, ec1})) {
        // The table is turned into std::string for the lookup because that is the map's key type.
        const auto rows = pdv_rows.find(std::string(query.table));
        // The name is stored first so that the case can take the pointer of names.back().
        names.push_back("terminal load: " + std::string(query.table));
        if (rows == pdv_rows.end()) {
            // Every table PdvTableQueries adds therefore needs its own entry in pdv_rows before
            // this test can pass.
            cases.emplace_back(names.back().c_str(), query.sql, 1000000);  // a file this table does not know fails
            continue;
        }
        // An empty string in the map picks the form without an expected first value; only produto
        // has one here, the id WithDemoIds gives for {PR1}.
        if (rows->second.second.empty())
            cases.emplace_back(names.back().c_str(), query.sql, rows->second.first);
        else
            cases.emplace_back(names.back().c_str(), query.sql, rows->second.first, rows->second.second);
    }
    // A company that switched a promotion off gets none of its items.
    for (const PdvLoadQuery& query : PdvTableQueries({e2, t1, ec1}))
        if (query.table == "promocaoitem")
            cases.emplace_back("terminal load: promotion items of a company that switched the promotion off", query.sql,
                               0);
    // The returned cases' names point into the static names and stay valid until the next call of
    // BridgeCases.
    return cases;
}

// The parameter type of RouteSqlSuite, carrying the database name as a compile-time constant.
struct StoreRouteSqlDatabase {
    static constexpr const char* kDatabase = "dbstore";
};
using StoreRouteSql = RouteSqlSuite<StoreRouteSqlDatabase>;

// The bridge table is built inside the test, so the static names it points into are filled for
// this run.
TEST_F(StoreRouteSql, Bridge) {
    Expect(BridgeCases());
}

// Core and bridge cases are separate tests, so a failure is reported under the side whose builder
// gave the SQL.
TEST_F(StoreRouteSql, Core) {
    Expect(CoreCases());
}

}  // namespace
}  // namespace zelto::test
