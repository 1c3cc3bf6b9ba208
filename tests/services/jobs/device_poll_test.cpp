// The device poll through real HTTP: the day's new messages for the device's
// person, the telemetry row written before them, and the refusals.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/jobs/jobs_test_support.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;
using Params = std::vector<std::pair<std::string, std::string>>;

// Device polls against Bruno's phone. SetUp inserts the device and five notifications before each
// test, and TearDown removes them along with any telemetry written.
class JobsPollTest : public JobsTest {
protected:
    void SetUp() override {
        Sql("insert into aparelho (aparelho_id, imei, nome, pessoa_id, empresa_id, flagexcluido) values"
            " ('JN-AP1', 'JN-IMEI-1', 'CELULAR BRUNO', 'P-BRU', 'E1', '0')");
        // Today's messages to Bruno: 51 unread, 52 without a read mark, 53 read;
        // 54 is from yesterday; 55 Bruno sent himself.
        Sql("insert into notificacao (notificacao_id, integracao, datacadastro, datamensagem, mensagem,"
            " destinatario_usuario_id, remetente_usuario_id, flaglida) values"
            " ('JN-52', 52, now(), now(), 'segunda', 'U-BRU', 'U-ANA', null),"
            " ('JN-51', 51, now(), now(), 'primeira', 'U-BRU', 'U-ANA', '0'),"
            " ('JN-53', 53, now(), now(), 'lida', 'U-BRU', 'U-ANA', '1'),"
            " ('JN-54', 54, now() - interval 1 day, now() - interval 1 day, 'ontem', 'U-BRU', 'U-ANA', '0'),"
            " ('JN-55', 55, now(), now(), 'enviada', 'U-ANA', 'U-BRU', '0')");
    }
    // The trigger goes first: left in place, it would refuse the telemetry rows of every later
    // test.
    void TearDown() override {
        Sql("drop trigger if exists jn_falha_telemetria");
        Sql("delete from deviceextrainfo where imei like 'JN-%'");
        Sql("delete from aparelho where aparelho_id like 'JN-%'");
        Sql("delete from notificacao where notificacao_id like 'JN-%'");
    }

    // The first parameter opens the query with ?, the rest follow with &, and each value is
    // URL-encoded, so spaces and = in values reach the service intact.
    static HttpAnswer Poll(const Params& params) {
        std::string query;
        for (const auto& [name, value] : params) query += (query.empty() ? "?" : "&") + name + "=" + UrlEncoded(value);
        return Get("/zelto/jobs/notificacao/getnotificacao" + query, "");
    }

    // A poll of Bruno's phone with the battery given; `bdv` marks its row.
    static HttpAnswer PollWithBattery(const std::string& bdv, const std::string& chg = "true",
                                      const std::string& imei = "JN-IMEI-1", const std::string& id = "0") {
        // Fixed position and battery values; the telemetry test reads them back from the stored
        // row.
        return Poll({{"imei", imei}, {"lat", "-23.5505"}, {"lng", "-46.6333"}, {"prv", "gps"}, {"acc", "12"},
                     {"spe", "3"}, {"bat", "57"}, {"chg", chg}, {"bdv", bdv}, {"id", id}});
    }

    // dump writes each integracao number as text, e.g. "51", in the order of the reply's list.
    static std::vector<std::string> Numbers(const HttpAnswer& answer) {
        std::vector<std::string> numbers;
        const json reply = json::parse(answer.body);
        for (const json& row : reply["data"]["notificacao"]) numbers.push_back(row["integracao"].dump());
        return numbers;
    }

    // Success flag and message in one text, e.g. "0 IMEI não registrado".
    static std::string Message(const HttpAnswer& answer) {
        const json reply = json::parse(answer.body);
        return reply["success"].dump() + " " + reply["message"].get<std::string>();
    }

    // The bdv value is stored in databaseversion, so each poll's row is found by its own tag.
    static std::string TelemetryRows(const std::string& bdv) {
        return Scalar("select count(*) from deviceextrainfo where databaseversion = '" + bdv + "'");
    }
};

// Only Bruno's unread messages from today with a number above id come back. 53 is read, 54 is from
// yesterday and 55 was sent by Bruno. They come back in number order: 51 before 52, although 52
// was inserted first.
TEST_F(JobsPollTest, AnswersTheDaysNewMessagesAfterTheDevicesLast) {
    const struct {
        const char* imei;
        const char* id;
        std::vector<std::string> numbers;  // empty: "IMEI não registrado"
    } cases[] = {
        {"JN-IMEI-1", "0", {"51", "52"}},
        // Compared as numbers: as texts "9" would sort after "51".
        {"JN-IMEI-1", "9", {"51", "52"}},
        {"JN-IMEI-1", "51", {"52"}},
        {"JN-IMEI-1", "52", {}},
        {"JN-IMEI-X", "0", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.imei) + " after " + c.id);
        const HttpAnswer answer = Poll({{"imei", c.imei}, {"id", c.id}});
        ASSERT_EQ(answer.status, 200);
        if (c.numbers.empty()) EXPECT_EQ(Message(answer), "0 IMEI não registrado");
        else EXPECT_EQ(Numbers(answer), c.numbers);
    }

    // A second look at one answer checks the shape of a message: the sender's name is its first
    // member, and a null read mark stays null.
    const json reply = json::parse(Poll({{"imei", "JN-IMEI-1"}, {"id", "0"}}).body);
    EXPECT_EQ(reply["success"], 1);
    const json& first = reply["data"]["notificacao"][0];
    EXPECT_EQ(first.begin().key(), "remetente");
    EXPECT_EQ(first["remetente"], "Ana");
    EXPECT_EQ(first["mensagem"], "primeira");
    EXPECT_TRUE(reply["data"]["notificacao"][1]["flaglida"].is_null());
}

// Without an IMEI the device is refused before the id is read, even an id that is not a number.
// With an IMEI, any id that is not a whole number ends in status 500 and no data.
TEST_F(JobsPollTest, RefusesADeviceWithoutImeiAndALastNumberThatIsNotOne) {
    EXPECT_EQ(Message(Poll({{"imei", ""}, {"id", "0"}})), "0 Aparelho não registrado.");
    EXPECT_EQ(Message(Poll({{"id", "1 or 1=1"}})), "0 Aparelho não registrado.");
    for (const char* id : {"1 or 1=1", "", "9.5", "0x10"}) {
        SCOPED_TRACE(id);
        const HttpAnswer answer = Poll({{"imei", "JN-IMEI-1"}, {"id", id}});
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.body.find("\"data\""), std::string::npos);
    }
}

TEST_F(JobsPollTest, WritesOneTelemetryRowWithTheDevicesValues) {
    ASSERT_EQ(Numbers(PollWithBattery("JN-V1")), (std::vector<std::string>{"51", "52"}));
    // chg true gives 1, and the fixed lat, lng, acc, bat and prv values are stored as sent, with
    // prv also in origem. The time columns fall on today, and the key is 36 characters long.
    EXPECT_EQ(Scalar("select concat_ws('|', aparelho_id, pessoa_id, usuario_id, imei, batteryischarging,"
                     " batterypercent, gpsprovideron, locationaccuracy, locationlatitude, locationlongitude,"
                     " locationprovider, origem, devicetime = curdate(), locationtime = curdate(),"
                     " serverloadtime = curdate(), date(datacadastro) = curdate(), length(deviceextrainfo_id))"
                     " from deviceextrainfo where databaseversion = 'JN-V1'"),
              "JN-AP1|P-BRU|U-BRU|JN-IMEI-1|1|57|1|12|-23.5505|-46.6333|gps|gps|1|1|1|1|36");
    EXPECT_EQ(TelemetryRows("JN-V1"), "1");
}

// Any other spelling, case, 1 or an empty value is stored as 0.
TEST_F(JobsPollTest, OnlyTheExactTextTrueMeansCharging) {
    const struct {
        const char* chg;
        const char* stored;
    } cases[] = {{"true", "1"}, {"True", "0"}, {"TRUE", "0"}, {"1", "0"}, {"", "0"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chg);
        const std::string bdv = "JN-C" + std::to_string(++n);
        PollWithBattery(bdv, c.chg);
        EXPECT_EQ(Scalar("select batteryischarging from deviceextrainfo where databaseversion = '" + bdv + "'"),
                  c.stored);
    }
}

TEST_F(JobsPollTest, TelemetryNeedsImeiAndBatteryAndNeverFailsThePoll) {
    // Without the battery: no row, the messages all the same.
    EXPECT_EQ(Numbers(Poll({{"imei", "JN-IMEI-1"}, {"lat", "-23.5"}, {"bdv", "JN-SEMBAT"}, {"id", "0"}})),
              (std::vector<std::string>{"51", "52"}));
    EXPECT_EQ(TelemetryRows("JN-SEMBAT"), "0");
    EXPECT_EQ(Message(Poll({{"imei", ""}, {"bat", "50"}, {"bdv", "JN-SEMIMEI"}, {"id", "0"}})),
              "0 Aparelho não registrado.");
    EXPECT_EQ(TelemetryRows("JN-SEMIMEI"), "0");

    // A device that is not registered leaves its row without device, person and user.
    EXPECT_EQ(Message(PollWithBattery("JN-DESCONHECIDO", "true", "JN-IMEI-X")), "0 IMEI não registrado");
    // The row of an unknown IMEI is still written, with null device, person and user, which
    // coalesce shows as ---.
    EXPECT_EQ(Scalar("select concat(coalesce(aparelho_id, '-'), coalesce(pessoa_id, '-'), coalesce(usuario_id, '-'))"
                     " from deviceextrainfo where databaseversion = 'JN-DESCONHECIDO'"),
              "---");

    // A poll that fails afterwards keeps the row it wrote first.
    EXPECT_EQ(PollWithBattery("JN-FALHA-ID", "true", "JN-IMEI-1", "1 or 1=1").status, 500);
    // The telemetry row is written before the id is checked, so the 500 that follows leaves it in
    // place.
    EXPECT_EQ(TelemetryRows("JN-FALHA-ID"), "1");

    // A failing insert is dropped: the device still gets its messages.
    Sql("create trigger jn_falha_telemetria before insert on deviceextrainfo for each row"
        " signal sqlstate '45000' set message_text = 'telemetria recusada'");
    // The trigger makes every telemetry insert fail; the poll swallows that failure and still
    // lists 51 and 52.
    EXPECT_EQ(Numbers(PollWithBattery("JN-RECUSADA")), (std::vector<std::string>{"51", "52"}));
    EXPECT_EQ(TelemetryRows("JN-RECUSADA"), "0");
}

// A battery level its column cannot hold would be stored rounded, clamped or
// as 0, an IMEI past its column cut: that position is not recorded, and the
// device still gets its messages.
TEST_F(JobsPollTest, ABatteryOrImeiItsColumnCannotHoldIsNotRecorded) {
    const struct {
        const char* bdv;
        std::string imei;
        const char* bat;
    } cases[] = {
        {"JN-BAT-FRACAO", "JN-IMEI-1", "57.5"},
        {"JN-BAT-GRANDE", "JN-IMEI-1", "3000000000"},
        {"JN-BAT-TEXTO", "JN-IMEI-1", "cheia"},
        {"JN-IMEI-LARGO", "JN-IMEI-1" + std::string(42, ' ') + "X", "57"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bdv);
        // Each case still answers 200 with its messages; only the telemetry row is skipped.
        const HttpAnswer answer = Poll({{"imei", c.imei}, {"bat", c.bat}, {"bdv", c.bdv}, {"id", "0"}});
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(TelemetryRows(c.bdv), "0");
    }
    // A fractional level is skipped even when it is small.
    EXPECT_EQ(Numbers(Poll({{"imei", "JN-IMEI-1"}, {"bat", "2.5"}, {"bdv", "JN-BAT-MEIO"}, {"id", "0"}})),
              (std::vector<std::string>{"51", "52"}));
    EXPECT_EQ(TelemetryRows("JN-BAT-MEIO"), "0");
    // A whole level within the column is recorded as sent.
    EXPECT_EQ(Numbers(Poll({{"imei", "JN-IMEI-1"}, {"bat", "100"}, {"bdv", "JN-BAT-CHEIA"}, {"id", "0"}})),
              (std::vector<std::string>{"51", "52"}));
    EXPECT_EQ(Scalar("select batterypercent from deviceextrainfo where databaseversion = 'JN-BAT-CHEIA'"), "100");
}

}  // namespace
}  // namespace zelto::test
