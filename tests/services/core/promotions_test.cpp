// Flash promotions, coupons, gift vouchers, CresceVendas settings and gift
// lists through real HTTP on the demo store: what each lookup answers, the
// claim (its reply shows the promotion as it was, it consumes it, and of two
// tills claiming one code at once only one receives it) and the label report.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/core/core_test_support.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* kCentro = "9093BBCA-39BC-40D2-859F-17E1FC18B726";
constexpr const char* kBairro = "00000001-0000-0000-0000-000000000002";
constexpr const char* kHtmlUtf8 = "text/html; charset=utf-8";

// The field definitions of a promotion row, as the tills read them.
constexpr const char* kPromotionFields =
    "[{\"name\":\"promocaorelampago_id\",\"type\":\"string\",\"size\":36},"
    "{\"name\":\"codigo\",\"type\":\"string\",\"size\":20},"
    "{\"name\":\"empresa_id\",\"type\":\"string\",\"size\":36},"
    "{\"name\":\"produto_id\",\"type\":\"string\",\"size\":36},"
    "{\"name\":\"descricao\",\"type\":\"string\",\"size\":120},"
    "{\"name\":\"precovenda\",\"type\":\"float\",\"size\":11},"
    "{\"name\":\"precopromocional\",\"type\":\"float\",\"size\":11},"
    "{\"name\":\"flagautorizado\",\"type\":\"string\",\"size\":1},"
    "{\"name\":\"flagprocessado\",\"type\":\"string\",\"size\":1},"
    "{\"name\":\"datahoraprocessamento\",\"type\":\"datetime\",\"size\":0},"
    "{\"name\":\"datacadastro\",\"type\":\"datetime\",\"size\":0}]";

// Promotions the tests add carry ids of this prefix and are removed after each test.
constexpr const char* kOwnPrefix = "T-PROMO-";

class PromotionsTest : public CoreTest {
protected:
    void TearDown() override {
        Sql(std::string("delete from promocaorelampago where promocaorelampago_id like '") + kOwnPrefix + "%'");
    }

    // A promotion of our own; `processado` is "null" or a quoted datetime.
    static void AddPromotion(const std::string& id, const std::string& codigo, const std::string& empresa,
                             const std::string& autorizado, const std::string& processado = "null") {
        Sql(std::string("insert into promocaorelampago (promocaorelampago_id, codigo, empresa_id, produto_id, "
            "descricao, "
            "precovenda, precopromocional, flagautorizado, flagprocessado, datahoraprocessamento, datacadastro) "
            "values ('") + kOwnPrefix + id + "', '" + codigo + "', '" + empresa +
            "', '00000004-0000-0000-0000-000000000001', 'OFERTA " + id + "', 10.0000, 7.5000, " + autorizado +
            ", " + (processado == "null" ? "'0'" : "'1'") + ", " + processado + ", '2025-03-10 09:30:00')");
    }

    // flagprocessado and datahoraprocessamento of one of our promotions.
    static std::string State(const std::string& id) {
        return Scalar("select concat(coalesce(flagprocessado, '-'), ' ', coalesce(datahoraprocessamento, '-')) "
                      "from promocaorelampago where promocaorelampago_id = '" + std::string(kOwnPrefix) + id + "'");
    }
    static std::string ProcessedToday() { return "1 " + Scalar("select curdate()") + " 00:00:00"; }

    static std::string Codes(const json& rows) {
        std::multiset<std::string> codes;
        for (const json& row : rows) codes.insert(row["codigo"].get<std::string>());
        std::string out;
        for (const std::string& c : codes) out += (out.empty() ? "" : ",") + c;
        return out;
    }

    static std::string EmptyClaim() {
        return std::string("{\"success\":0,\"message\":\"Nenhum dado encontrado\","
                           "\"metadata\":{\"promocaorelampago\":") +
               kPromotionFields + ",\"codigopromocaorelampago\":" + kPromotionFields +
               "},\"data\":{\"codigopromocaorelampago\":[]}}";
    }
};

// The lookups: which rows each route answers, under which name, and in
// which form (the envelope with "success" or datasets added one by one).
TEST_F(PromotionsTest, LookupsAnswerTheirRows) {
    const std::string tomorrow = Scalar("select curdate() + interval 1 day");
    struct Case {
        std::string path;
        std::string name;     // the dataset name
        bool with_status;     // the envelope's "success" member
        std::string codes;    // "codigo" (or the key column) of the rows, sorted
        std::string key = "codigo";
    };
    const std::string centro(kCentro), bairro(kBairro);
    const Case cases[] = {
        // Authorised promotions since a date, processed ones included; a text
        // that is no date lists them all; a query value wins over the placeholder.
        {"promocaorelampago/" + centro + "/2025-01-01", "promocaorelampago", false, "RELAMPAGO1,RELAMPAGO2"},
        {"promocaorelampago/" + centro + "/ontem", "promocaorelampago", false, "RELAMPAGO1,RELAMPAGO2"},
        {"promocaorelampago/" + centro + "/" + tomorrow, "promocaorelampago", false, ""},
        {"promocaorelampago/" + bairro + "/2025-01-01", "promocaorelampago", false, "RELAMPAGO4"},
        {"promocaorelampago/" + centro + "/2025-01-01?empresa_id=" + bairro, "promocaorelampago", false,
         "RELAMPAGO4"},
        // The till's lookup ignores the state, but not the company.
        {"promocaorelampagopdv/" + centro + "/RELAMPAGO2", "promocaorelampago", true, "RELAMPAGO2"},
        {"promocaorelampagopdv/" + centro + "/RELAMPAGO3", "promocaorelampago", true, "RELAMPAGO3"},
        {"promocaorelampagopdv/" + centro + "/RELAMPAGO4", "promocaorelampago", true, ""},
        {"promocaorelampagopdv/" + bairro + "/RELAMPAGO4", "promocaorelampago", true, "RELAMPAGO4"},
        // Coupons by code or by id.
        {"cupomdesconto/DESCONTO10", "cupomdesconto", true, "DESCONTO10", "codigodesconto"},
        {"cupomdesconto/00000088-0000-0000-0000-000000000002", "cupomdesconto", true, "USADO5", "codigodesconto"},
        {"cupomdesconto/NENHUM", "cupomdesconto", true, "", "codigodesconto"},
        {"cupomvalepresente/VALE80", "cupomvalepresente", true, "VALE80", "codigovalepresente"},
        {"cupomvalepresente/00000089-0000-0000-0000-000000000002", "cupomvalepresente", true, "VALEZERADO",
         "codigovalepresente"},
        {"cupomvalepresente/NENHUM", "cupomvalepresente", true, "", "codigovalepresente"},
        // Deleted settings stay out.
        {"integracaocrescevendas", "integracaocrescevendas", true, "CRESCEVENDAS", "nome"},
        {"listapresente/LISTA001", "listapresente", true, "LISTA001"},
        {"listapresente/00000088-0000-0000-0002-000000000001", "listapresente", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const json reply = json::parse(GetText("/zelto/core/" + c.path));
        std::vector<std::string> members;
        for (const auto& [key, value] : reply.items()) members.push_back(key);
        const bool found = !c.codes.empty();
        std::vector<std::string> expected_members;
        if (c.with_status) {
            expected_members = {"success"};
            if (!found) expected_members.push_back("message");
        }
        expected_members.push_back("metadata");
        if (found || !c.with_status) expected_members.push_back("data");
        ASSERT_EQ(members, expected_members);
        if (c.with_status) {
            EXPECT_EQ(reply["success"], found ? 1 : 0);
            if (!found) {
                EXPECT_EQ(reply["message"], "Nenhum dado encontrado");
            }
        }
        ASSERT_EQ(reply["metadata"].size(), 1u);
        ASSERT_TRUE(reply["metadata"].contains(c.name));
        EXPECT_FALSE(reply["metadata"][c.name].empty());  // field definitions even without rows
        if (reply.contains("data")) {
            ASSERT_EQ(reply["data"].size(), 1u);
            std::multiset<std::string> keys;
            std::string codes;
            for (const json& row : reply["data"][c.name]) keys.insert(row[c.key].get<std::string>());
            for (const std::string& k : keys) codes += (codes.empty() ? "" : ",") + k;
            EXPECT_EQ(codes, c.codes);
        }
    }
}

// Nulls go out as JSON null, numbers as numbers, with the field definitions.
TEST_F(PromotionsTest, EnvelopeKeepsNullsAndFieldDefinitions) {
    const json coupon = json::parse(GetText("/zelto/core/cupomdesconto/DESCONTO10"));
    const json& row = coupon["data"]["cupomdesconto"][0];
    EXPECT_TRUE(row["empresa_id"].is_null());
    EXPECT_EQ(row["percentualdesconto"], 10);
    EXPECT_EQ(row["cupomdesconto_id"], "00000088-0000-0000-0000-000000000001");

    const std::string pdv = GetText(std::string("/zelto/core/promocaorelampagopdv/") + kCentro + "/RELAMPAGO3");
    EXPECT_NE(pdv.find(std::string("\"metadata\":{\"promocaorelampago\":") + kPromotionFields + "}"),
              std::string::npos)
        << pdv;
    EXPECT_NE(pdv.find("\"datahoraprocessamento\":null"), std::string::npos) << pdv;
}

// A claim answers the promotion twice, as it was before the claim, and
// consumes it: the next claim of the code gets the empty form.
TEST_F(PromotionsTest, ClaimAnswersThePromotionAsItWasAndConsumesIt) {
    AddPromotion("A", "CLAIM-A", kCentro, "'1'");
    const HttpAnswer first = Get("/zelto/core/getpromocaorelampago/CLAIM-A");
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.Header("Content-Type"), kHtmlUtf8);
    const std::string row = std::string("[{\"promocaorelampago_id\":\"") + kOwnPrefix + "A\",\"codigo\":\"CLAIM-A\"," +
                            "\"empresa_id\":\"" + kCentro +
                            "\",\"produto_id\":\"00000004-0000-0000-0000-000000000001\",\"descricao\":\"OFERTA A\","
                            "\"precovenda\":10,\"precopromocional\":7.5,\"flagautorizado\":\"1\","
                            "\"flagprocessado\":\"0\",\"datahoraprocessamento\":null,"
                            "\"datacadastro\":\"2025-03-10T09:30:00.000\"}]";
    EXPECT_EQ(first.body, std::string("{\"success\":1,\"metadata\":{\"promocaorelampago\":") + kPromotionFields +
                              ",\"codigopromocaorelampago\":" + kPromotionFields + "},\"data\":{\"promocaorelampago\":" +
                              row + ",\"codigopromocaorelampago\":" + row + "}}");
    EXPECT_EQ(State("A"), ProcessedToday());
    EXPECT_EQ(GetText("/zelto/core/getpromocaorelampago/CLAIM-A"), EmptyClaim());
    EXPECT_EQ(State("A"), ProcessedToday());
}

// What a claim takes: every open authorised row of the code, in any company;
// rows not authorised or already processed stay as they are.
TEST_F(PromotionsTest, ClaimTakesEveryOpenRowOfTheCodeAndNothingElse) {
    AddPromotion("C1", "CLAIM-C", kCentro, "'1'");
    AddPromotion("C2", "CLAIM-C", kBairro, "'1'");
    AddPromotion("C3", "CLAIM-C", kCentro, "'0'");
    AddPromotion("C4", "CLAIM-C", kCentro, "null");
    AddPromotion("C5", "CLAIM-C", kCentro, "'1'", "'2025-03-01 15:00:00'");
    AddPromotion("D1", "CLAIM-D", kCentro, "'1'");

    const json reply = json::parse(GetText("/zelto/core/getpromocaorelampago/CLAIM-C"));
    EXPECT_EQ(reply["success"], 1);
    EXPECT_EQ(Codes(reply["data"]["promocaorelampago"]), "CLAIM-C,CLAIM-C");
    EXPECT_EQ(reply["data"]["codigopromocaorelampago"], reply["data"]["promocaorelampago"]);
    EXPECT_EQ(State("C1"), ProcessedToday());
    EXPECT_EQ(State("C2"), ProcessedToday());
    EXPECT_EQ(State("C3"), "0 -");
    EXPECT_EQ(State("C4"), "0 -");
    EXPECT_EQ(State("C5"), "1 2025-03-01 15:00:00");
    EXPECT_EQ(State("D1"), "0 -");

    // Unknown, not authorised, processed: the empty form, nothing written.
    AddPromotion("E1", "CLAIM-E", kCentro, "'0'");
    const std::string processed_before = Scalar(
        "select datahoraprocessamento from promocaorelampago where codigo = 'RELAMPAGO2'");
    for (const char* code : {"CLAIM-NENHUM", "CLAIM-E", "CLAIM-C", "RELAMPAGO2"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(GetText(std::string("/zelto/core/getpromocaorelampago/") + code), EmptyClaim());
    }
    EXPECT_EQ(State("E1"), "0 -");
    EXPECT_EQ(Scalar("select datahoraprocessamento from promocaorelampago where codigo = 'RELAMPAGO2'"),
              processed_before);
}

// Tills claiming one code at the same moment: exactly one receives it.
TEST_F(PromotionsTest, ParallelClaimsHaveOneWinner) {
    constexpr int kRounds = 5;
    constexpr int kTills = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string id = "R" + std::to_string(round);
        const std::string code = "CORRIDA-" + std::to_string(round);
        AddPromotion(id, code, kCentro, "'1'");

        std::atomic<int> ready{0};
        std::vector<HttpAnswer> answers(kTills);
        std::vector<std::thread> tills;
        for (int t = 0; t < kTills; ++t)
            tills.emplace_back([&, t] {
                ++ready;
                while (ready.load() < kTills) std::this_thread::yield();
                answers[static_cast<size_t>(t)] = Get("/zelto/core/getpromocaorelampago/" + code);
            });
        for (std::thread& till : tills) till.join();

        int winners = 0;
        for (const HttpAnswer& answer : answers) {
            ASSERT_EQ(answer.status, 200) << answer.body;
            if (answer.body == EmptyClaim()) continue;
            const json reply = json::parse(answer.body);
            EXPECT_EQ(reply["success"], 1) << answer.body;
            EXPECT_EQ(reply["data"]["promocaorelampago"][0]["flagprocessado"], "0");
            ++winners;
        }
        EXPECT_EQ(winners, 1);
        EXPECT_EQ(State(id), ProcessedToday());
    }
}

// The label report: processed at midnight of today, the fixed text raw
// UTF-8; an id that names no promotion is refused.
TEST_F(PromotionsTest, LabelProcessed) {
    const std::string done = "{\"success\":1,\"message\":\"Etiqueta de promoção relâmpago processada\"}";
    const std::string unknown =
        "{\"success\":0,\"message\":\"Promo\\u00e7\\u00e3o rel\\u00e2mpago n\\u00e3o encontrada\"}";
    AddPromotion("L1", "LABEL-1", kCentro, "'1'");
    AddPromotion("L2", "LABEL-2", kCentro, "'0'");
    // Already processed today: the update changes nothing, yet the row exists.
    AddPromotion("L3", "LABEL-3", kCentro, "'1'", "concat(curdate(), ' 00:00:00')");
    AddPromotion("L4", "LABEL-4", kCentro, "'1'", "'2025-03-01 15:00:00'");
    struct Case {
        std::string body;
        std::string reply;
        std::string id;  // our promotion the call processes, and its state after
    };
    const std::string prefix = std::string("promocaorelampago_id=") + kOwnPrefix;
    const Case cases[] = {
        {prefix + "L1", done, "L1"},
        {prefix + "L2", done, "L2"},  // authorisation is not looked at
        {prefix + "L3", done, "L3"},
        {prefix + "L4", done, "L4"},
        {prefix + "NENHUM", unknown, ""},
        {"promocaorelampago_id=", unknown, ""},
        {"", unknown, ""},
        {"promocaorelampago_id=x'%20or%20'1'='1", unknown, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const HttpAnswer answer = Post("/zelto/core/processarpromocaorelampago", c.body);
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(answer.Header("Content-Type"), kHtmlUtf8);
        EXPECT_EQ(answer.body, c.reply);
        if (!c.id.empty()) {
            EXPECT_EQ(State(c.id), ProcessedToday());
        }
    }
    // A refused id wrote nothing: the open demo promotion is still open.
    EXPECT_EQ(Scalar("select flagprocessado from promocaorelampago where codigo = 'RELAMPAGO4'"), "0");
}

}  // namespace
}  // namespace zelto::test
