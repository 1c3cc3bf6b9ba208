// Card and PIX payments recorded at the table.
#include <gtest/gtest.h>

#include "tests/services/restaurante/waiter_test_support.h"

namespace zelto::test {
namespace {

class PaymentTest : public WaiterTest {
protected:
    void SetUp() override {
        WaiterTest::SetUp();
        InsertOrder("O-P", "000040", "4", "", "'0', null, '0', null", {{"PR-XBUR", "X-Burguer", 1, 80}});
    }
    static std::string Pay(const std::string& type, const std::string& amount, const std::string& order = "O-P",
                           const std::string& token = "TOK-ANA") {
        return PostText("/zelto/restaurante/pagamento", token,
                        "{\"pedido_id\":\"" + order + "\",\"authorization_code\":\"AUTH-" + type + "\",\"type\":\"" +
                            type + "\",\"amount\":" + amount +
                            ",\"authorization_date_time\":\"2024-03-05T12:00:00\",\"provider\":\"STONE\","
                            "\"installment_count\":1,\"log\":\"ok\"}");
    }
    static std::string LastCondition() {
        return Scalar("select coalesce(max(condicaopagamento_id), '<none>') from pedidopagamento"
                      " where datacadastro = (select max(datacadastro) from pedidopagamento)");
    }
};

TEST_F(PaymentTest, PaymentAndItsTwin) {
    EXPECT_EQ(Pay("CREDIT", "30"),
              "{\"success\":1,\"data\":{\"totais\":[{\"pedido_id\":\"O-P\",\"valortotal\":80,\"valorpagamento\":30,"
              "\"valoraberto\":50}]}}");
    EXPECT_EQ(Pay("PIX", "20.5"),
              "{\"success\":1,\"data\":{\"totais\":[{\"pedido_id\":\"O-P\",\"valortotal\":80,"
              "\"valorpagamento\":50.5,\"valoraberto\":29.5}]}}");
    EXPECT_EQ(Scalar("select concat_ws('|', pedido_id, condicaopagamento_id, nomecondicaopagamento, tipopagamento,"
                     " valor, codigoautorizacao, datacadastro is not null) from pedidopagamento"
                     " where codigoautorizacao = 'AUTH-CREDIT'"),
              "O-P|CP2-CRE|CARTAO CREDITO|3|30.0000|AUTH-CREDIT|1");
    EXPECT_EQ(Scalar("select concat_ws('|', v.prevenda_id, v.condicaopagamento_id, v.valor, v.codigoautorizacao,"
                     " v.prevendapagamento_id = p.pedidopagamento_id) from prevendapagamento v"
                     " inner join pedidopagamento p on (p.codigoautorizacao = v.codigoautorizacao)"
                     " where v.codigoautorizacao = 'AUTH-PIX'"),
              "O-P|CP4-PIX|20.5000|AUTH-PIX|1");
    // Kept to four decimals.
    Pay("OTHER", "0.123456");
    EXPECT_EQ(Scalar("select valor from pedidopagamento where codigoautorizacao = 'AUTH-OTHER'"), "0.1235");
}

TEST_F(PaymentTest, ConditionByPaymentType) {
    const struct {
        const char* type;
        const char* condition;
    } cases[] = {
        {"CREDIT", "CP2-CRE"}, {"credit", "CP2-CRE"}, {"DEBIT", "CP3-DEB"},  // "CARTÃO DÉBITO"
        {"Pix", "CP4-PIX"},    {"CASH", "CP1-DIN"},   {"", "CP1-DIN"},       // the first of the list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Sql("delete from pedidopagamento");
        Pay(c.type, "1");
        EXPECT_EQ(LastCondition(), c.condition);
    }
    // Without a condition of that name, the first of type 2.
    Sql("update condicaopagamento set nome = 'OUTRO' where condicaopagamento_id in ('CP2-CRE', 'CP3-DEB', 'CP4-PIX')");
    for (const char* type : {"CREDIT", "DEBIT", "PIX"}) {
        SCOPED_TRACE(type);
        Sql("delete from pedidopagamento");
        Pay(type, "1");
        EXPECT_EQ(LastCondition(), "CP5-TEF");
    }
    // Without that either, the payment has no condition.
    Sql("update condicaopagamento set tipopagamento = 9 where condicaopagamento_id = 'CP5-TEF'");
    Sql("delete from pedidopagamento");
    Pay("PIX", "1");
    EXPECT_EQ(Scalar("select concat_ws('|', coalesce(condicaopagamento_id, '<null>'),"
                     " coalesce(nomecondicaopagamento, '<null>'), coalesce(tipopagamento, '<null>')) from pedidopagamento"),
              "<null>|<null>|<null>");
}

TEST_F(PaymentTest, Refusals) {
    EXPECT_EQ(Pay("PIX", "1", "O-NADA"), "{\"success\":false,\"message\":\"Pedido n\\u00e3o encontrado\"}");
    InsertOrder("O-F", "000041", "5", "", "'0', null, '0', '1'", {});  // invoiced
    EXPECT_EQ(Pay("PIX", "1", "O-F"), "{\"success\":false,\"message\":\"Pedido n\\u00e3o encontrado\"}");
    EXPECT_EQ(Scalar("select count(*) from pedidopagamento"), "0");
    EXPECT_EQ(Scalar("select count(*) from prevendapagamento"), "0");
    EXPECT_EQ(Post("/zelto/restaurante/pagamento", "TOK-ANA", "not json").status, 500);
}

// A card's payment has an amount above zero: one without "amount" would be
// stored as 0.00 under its authorization code, a negative one would raise
// what the table still owes. Both are refused and write nothing.
TEST_F(PaymentTest, PaymentsOfNoneOrLessAreRefused) {
    InsertOrder("O-45", "000045", "45", "", "'0', null, '0', null", {{"PR-XBUR", "X-Burguer", 1, 45}});
    const std::string refused = "{\"success\":false,\"message\":\"Valor inv\\u00e1lido\"}";
    // The "amount" member as sent; nullptr: none.
    for (const char* sent : {static_cast<const char*>(nullptr), "-30", "0", "-0.00001", "null", "\"\""}) {
        SCOPED_TRACE(sent ? sent : "no amount");
        const std::string amount = sent ? std::string(",\"amount\":") + sent : std::string();
        EXPECT_EQ(PostText("/zelto/restaurante/pagamento", "TOK-ANA",
                           "{\"pedido_id\":\"O-45\",\"authorization_code\":\"AUTH-45\",\"type\":\"CREDIT\"" + amount +
                               "}"),
                  refused);
    }
    EXPECT_EQ(Scalar("select count(*) from pedidopagamento"), "0");
    EXPECT_EQ(Scalar("select count(*) from prevendapagamento"), "0");
    EXPECT_EQ(Pay("CREDIT", "30", "O-45"),
              "{\"success\":1,\"data\":{\"totais\":[{\"pedido_id\":\"O-45\",\"valortotal\":45,\"valorpagamento\":30,"
              "\"valoraberto\":15}]}}");
    EXPECT_EQ(Scalar("select group_concat(concat(pedido_id, ':', valor, ':', codigoautorizacao)) from pedidopagamento"),
              "O-45:30.0000:AUTH-CREDIT");
}

TEST_F(PaymentTest, PaymentAfterTheTableWasClosed) {
    Sql("update pedido set flagmesafechada = '1' where pedido_id = 'O-P'");
    EXPECT_EQ(Pay("PIX", "80"),
              "{\"success\":1,\"data\":{\"totais\":[{\"pedido_id\":\"O-P\",\"valortotal\":80,\"valorpagamento\":80,"
              "\"valoraberto\":0}]}}");
}

}  // namespace
}  // namespace zelto::test
