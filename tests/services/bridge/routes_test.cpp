// The bridge's route table through real HTTP: every route is found with the
// "Accept" header it declares; the tills' status report and the database
// clock.
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "data/session/shared_connection.h"
#include "services/bridge/server.h"
#include "services/endpoint_kit/terminal_status.h"
#include "tests/services/support/route_table_walk.h"
#include "tests/services/bridge/bridge_test_support.h"
#include "util/text.h"

namespace zelto::test {
namespace {

using BridgeRoutesTest = BridgeTest;

TEST_F(BridgeRoutesTest, HtmlRoutesNeedTheHtmlAcceptHeader) {
    EXPECT_EQ(Get("/zelto/bridge/deleteact", "").status, 404);
    EXPECT_EQ(Get("/zelto/bridge/deleteact").status, 200);
}

class BridgeTerminalStatusTest : public BridgeTest {
protected:
    void TearDown() override {
        Sql("drop trigger if exists st_refuse_insert; delete from statusterminalpdv where empresa_id like 'ST-%'");
    }
    static HttpAnswer Report(const std::string& form) {
        return Post("/zelto/bridge/statusterminalpdv",
                    "Accept: text/html\r\nContent-Type: application/x-www-form-urlencoded\r\n", form);
    }
    // The rows of the test's companies, ";" between them, in terminal order;
    // concat_ws skips nulls, so a value stored as null drops its "|".
    static std::string Rows() {
        return Scalar(
            "select group_concat(concat_ws('|', empresa_id, cnpj, numerocaixa, terminal, arquivosmatriz, "
            "arquivosloja, notaspendentes, idcarga, versao, datahora > now() - interval 1 hour) order by "
            "terminal, numerocaixa separator ';') from statusterminalpdv where empresa_id like 'ST-%'");
    }
    static bool SharedConnectionInTransaction() { return LeaseSharedConnection()->InTransaction(); }
};

// One row per company, CNPJ, till and terminal: a new report replaces the
// last; values are stored as sent, quotes included, missing ones as ''.
TEST_F(BridgeTerminalStatusTest, EachTerminalKeepsItsLatestReport) {
    const std::string till = "empresa_id=ST-E1&cnpj=99400000000101&numerocaixa=001&";
    const HttpAnswer first = Report(till + "terminal=PDV01&arquivosmatriz=3&arquivosloja=4&notaspendentes=1"
                                           "&idcarga=990101000000&versao=1.0");
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(first.body, "Y");
    EXPECT_EQ(Report(till + "terminal=PDV02&versao=2.0").body, "Y");
    EXPECT_EQ(Report(till + "terminal=PDV01&arquivosmatriz=0&versao=O%27Brien+%22b%22%5C").body, "Y");
    EXPECT_EQ(Report("empresa_id=ST-E1&cnpj=99400000000101&numerocaixa=002&terminal=PDV01").body, "Y");

    EXPECT_EQ(Rows(),
              "ST-E1|99400000000101|001|PDV01|0||||O'Brien \"b\"\\|1;"
              "ST-E1|99400000000101|002|PDV01||||||1;"
              "ST-E1|99400000000101|001|PDV02|||||2.0|1");
    EXPECT_FALSE(SharedConnectionInTransaction());
}

// A report whose insert fails keeps the last one (the delete is rolled back),
// leaves no transaction open on the service-wide connection, and the next
// report goes through.
TEST_F(BridgeTerminalStatusTest, AFailedReportIsRolledBack) {
    const std::string till = "empresa_id=ST-E2&cnpj=99400000000202&numerocaixa=001&terminal=PDV01&";
    ASSERT_EQ(Report(till + "versao=1.0").body, "Y");
    Sql("create trigger st_refuse_insert before insert on statusterminalpdv for each row begin if new.versao = "
        "'recusar' then signal sqlstate '45000' set message_text = 'report refused'; end if; end");

    const HttpAnswer refused = Report(till + "versao=recusar");
    EXPECT_EQ(refused.status, 500);
    EXPECT_NE(refused.body.find("report refused"), std::string::npos) << refused.body;
    EXPECT_EQ(Rows(), "ST-E2|99400000000202|001|PDV01|||||1.0|1");
    EXPECT_FALSE(SharedConnectionInTransaction());

    EXPECT_EQ(Report(till + "versao=1.1").body, "Y");
    EXPECT_EQ(Rows(), "ST-E2|99400000000202|001|PDV01|||||1.1|1");
    EXPECT_EQ(Get("/zelto/bridge/info").status, 200);
}

// First reports of one terminal through the bridge (on the service-wide
// connection) while others are stored on connections of their own, as the
// core endpoint stores them: one row is left.
TEST_F(BridgeTerminalStatusTest, ReportsThroughBothEndpointsAtOnceLeaveOneRow) {
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        Sql("delete from statusterminalpdv where empresa_id like 'ST-%'");
        constexpr int kReports = 12;
        std::vector<std::string> answers(kReports);
        std::vector<std::thread> reports;
        for (int i = 0; i < kReports; ++i) {
            reports.emplace_back([&, i] {
                const std::string versao = "v" + std::to_string(i);
                if (i % 2 == 0) {
                    answers[i] = Report("empresa_id=ST-E3&cnpj=99400000000303&numerocaixa=001&terminal=PDV01"
                                        "&versao=" + versao).body;
                    return;
                }
                try {
                    TerminalStatus status;
                    status.empresa_id = "ST-E3";
                    status.cnpj = "99400000000303";
                    status.numerocaixa = "001";
                    status.terminal = "PDV01";
                    status.versao = versao;
                    SaveTerminalStatus(*NewDatabaseConnection(), status);
                    answers[i] = "Y";
                } catch (const std::exception& e) {
                    answers[i] = e.what();
                }
            });
        }
        for (std::thread& report : reports) report.join();
        for (const std::string& answer : answers) EXPECT_EQ(answer, "Y");
        EXPECT_EQ(Scalar("select count(*) from statusterminalpdv where empresa_id like 'ST-%'"), "1");
    }
    EXPECT_FALSE(SharedConnectionInTransaction());
}

// A key wider than its column is refused with a clear error, never cut: cut,
// the report would delete by the full value and insert the cut one, one more
// row with every report.
TEST_F(BridgeTerminalStatusTest, KeysPastTheirColumnsAreRefused) {
    const std::string till = "empresa_id=ST-E3&cnpj=99400000000303&numerocaixa=001&terminal=PDV01&versao=1.0";
    ASSERT_EQ(Report(till).body, "Y");
    const struct {
        std::string form;
        std::string error;
    } cases[] = {
        {"empresa_id=ST-E3&cnpj=99400000000303&numerocaixa=001&terminal=" + std::string(58, 'T'),
         "\"terminal\" tem 58 caracteres; a coluna guarda 50"},
        {"empresa_id=ST-E3&cnpj=99.400.000/0003-03-XYZW&numerocaixa=001&terminal=PDV01",
         "\"cnpj\" tem 23 caracteres; a coluna guarda 18"},
        {"empresa_id=ST-E3&cnpj=99.400.000/0003-031&numerocaixa=001&terminal=PDV01",
         "\"cnpj\" tem 19 caracteres; a coluna guarda 18"},
        {"empresa_id=ST-E3&cnpj=99.400.000/0003-031%20&numerocaixa=001&terminal=PDV01",
         "\"cnpj\" tem 19 caracteres; a coluna guarda 18"},
        {"empresa_id=ST-E3&cnpj=99400000000303&numerocaixa=00000000001&terminal=PDV01",
         "\"numerocaixa\" tem 11 caracteres; a coluna guarda 10"},
        {"empresa_id=ST-E3" + std::string(34, 'X') + "&cnpj=99400000000303&numerocaixa=001&terminal=PDV01",
         "\"empresa_id\" tem 39 caracteres; a coluna guarda 36"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        for (int i = 0; i < 2; ++i) {
            const HttpAnswer refused = Report(c.form);
            EXPECT_EQ(refused.status, 500);
            EXPECT_NE(refused.body.find(c.error), std::string::npos) << refused.body;
        }
    }
    EXPECT_EQ(Rows(), "ST-E3|99400000000303|001|PDV01|||||1.0|1");
    // The widest keys the columns hold are stored whole.
    const std::string terminal(50, 'T');
    ASSERT_EQ(Report("empresa_id=ST-E3&cnpj=99.400.000/0003-0&numerocaixa=0000000001&terminal=" + terminal).body, "Y");
    EXPECT_EQ(Scalar("select count(*) from statusterminalpdv where terminal = '" + terminal +
                     "' and cnpj = '99.400.000/0003-0' and numerocaixa = '0000000001'"),
              "1");
    EXPECT_FALSE(SharedConnectionInTransaction());
}

// The terminal's lock is named after its four keys joined by "|": a key
// holding one would give two terminals one lock ("1|2" and "3", "1" and
// "2|3"). No key the tills send holds it; such a report is refused and
// stores nothing.
TEST_F(BridgeTerminalStatusTest, KeysHoldingTheLockSeparatorAreRefused) {
    const struct {
        std::string form;
        std::string error;
    } cases[] = {
        {"empresa_id=ST-E6%7C1&cnpj=2&numerocaixa=001&terminal=PDV01", "\"empresa_id\" não pode conter \"|\""},
        {"empresa_id=ST-E6&cnpj=1%7C2&numerocaixa=001&terminal=PDV01", "\"cnpj\" não pode conter \"|\""},
        {"empresa_id=ST-E6&cnpj=1&numerocaixa=2|001&terminal=PDV01", "\"numerocaixa\" não pode conter \"|\""},
        {"empresa_id=ST-E6&cnpj=1&numerocaixa=001&terminal=%7C", "\"terminal\" não pode conter \"|\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const HttpAnswer refused = Report(c.form + "&versao=1.0");
        EXPECT_EQ(refused.status, 500);
        // The error page goes out in Latin-1.
        EXPECT_NE(refused.body.find(Utf8ToLatin1(c.error)), std::string::npos) << refused.body;
    }
    EXPECT_EQ(Rows(), "<null>");
    EXPECT_EQ(Report("empresa_id=ST-E6&cnpj=12&numerocaixa=001&terminal=PDV01").body, "Y");
    EXPECT_FALSE(SharedConnectionInTransaction());
}

// The columns compare keys padded with blanks, as the terminal's lock does:
// a key at its column's width with blanks after it names the same terminal,
// and its report replaces the one sent without them.
TEST_F(BridgeTerminalStatusTest, BlanksAfterAKeyNameTheSameTerminal) {
    const std::pair<std::string, std::string> keys[] = {{"empresa_id", "ST-E5" + std::string(31, 'X')},
                                                        {"cnpj", "99.400.000/0005-05"},
                                                        {"numerocaixa", "0000000005"},
                                                        {"terminal", std::string(50, 'T')}};
    // Every key at its width, the one named `padded` followed by `blanks`.
    const auto report = [&](std::string_view padded, const std::string& blanks, const std::string& versao) {
        std::string form = "versao=" + versao;
        for (const auto& [name, value] : keys) form += "&" + name + "=" + value + (name == padded ? blanks : "");
        return Report(form);
    };
    const std::string stored =
        keys[0].second + "|" + keys[1].second + "|" + keys[2].second + "|" + keys[3].second + "|||||";
    ASSERT_EQ(report("", "", "0").body, "Y");
    const struct {
        std::string key;
        std::string blanks;
        std::string versao;
    } cases[] = {
        {"cnpj", "%20", "1"}, {"empresa_id", "+", "2"}, {"numerocaixa", "%20%20", "3"}, {"terminal", "%20", "4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const HttpAnswer answer = report(c.key, c.blanks, c.versao);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "Y");
        EXPECT_EQ(Rows(), stored + c.versao + "|1");
    }
    EXPECT_FALSE(SharedConnectionInTransaction());
}

// The sessions' latin1 is Windows-1252: what the store's programs can store,
// a report can too, and it reads back unchanged.
TEST_F(BridgeTerminalStatusTest, WindowsCharactersSurviveTheRoundTrip) {
    // "€–…Œ" in UTF-8, URL-encoded.
    ASSERT_EQ(Report("empresa_id=ST-E4&cnpj=1&numerocaixa=1&terminal=%E2%82%AC%E2%80%93%E2%80%A6%C5%92").body, "Y");
    EXPECT_EQ(Scalar("select hex(terminal) from statusterminalpdv where empresa_id = 'ST-E4'"), "8096858C");
    // The next report of that terminal replaces the row: the key matched as stored.
    ASSERT_EQ(Report("empresa_id=ST-E4&cnpj=1&numerocaixa=1&terminal=%E2%82%AC%E2%80%93%E2%80%A6%C5%92&versao=2").body,
              "Y");
    EXPECT_EQ(Scalar("select group_concat(concat(terminal, '|', versao)) from statusterminalpdv"
                     " where empresa_id = 'ST-E4'"),
              "€–…Œ|2");
}

// The database server's clock as a dataset envelope with status and metadata.
TEST_F(BridgeRoutesTest, DatetimeAnswersTheServersClock) {
    const std::string before = Scalar("select date_format(now(), '%Y-%m-%dT%H:%i')");
    const HttpAnswer answer = Get("/zelto/bridge/datetime", "");
    const std::string after = Scalar("select date_format(now(), '%Y-%m-%dT%H:%i')");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8");
    const std::regex envelope(
        R"(\{"success":1,"metadata":\{"datetime":\[\{"name":"datetime","type":"datetime","size":\d+\}\]\},)"
        R"("data":\{"datetime":\[\{"datetime":"(\d{4}-\d\d-\d\dT\d\d:\d\d):\d\d\.\d{3}"\}\]\}\})");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(answer.body, parts, envelope)) << answer.body;
    EXPECT_TRUE(parts[1] == before || parts[1] == after) << answer.body;
}

TEST_F(BridgeRoutesTest, EveryRouteOfTheTableAnswers) {
    // Not run: the writes, and the movement import, which works on the
    // folders the other tests fill.
    WalkRouteTable(TBridgeServer::Table(), env->Port(),
                   {"/zelto/bridge/", "NO-SUCH-TOKEN", "", {"statusterminalpdv", "importarmovimento", "deleteact"}});
}

}  // namespace
}  // namespace zelto::test
