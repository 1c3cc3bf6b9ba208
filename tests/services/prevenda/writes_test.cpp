// Opening a pre-sale and naming its customer through the app's routes, and
// many pre-sales opened at once.
#include <string>
#include <thread>
#include <vector>

#include "tests/services/prevenda/writes_test_support.h"
#include "tests/services/support/refusals.h"

namespace zelto::test {
namespace {

using PreSaleWritesTest = PreSaleWriteTest;

// The counter holds 41 with prefix 'A', so the create draws 42 and stores "A000042": the prefix,
// then the number padded to six digits. The counter row keeps the bare 42.
TEST_F(PreSaleWritesTest, CreateOpensAPreSaleForTheTokensUser) {
    // The counter's prefix goes in front of the number.
    Sql("delete from sequencia where tabela = 'prevenda'");
    Sql("insert into sequencia (tabela, campo, valor, prefixo) values ('prevenda', 'numero', '41', 'A')");
    const WriteReply reply =
        Write("novopedido", R"({"nome":"W-NOVO","cpf":"12345678909","telefone":"1133335555","pessoa_id":"P-CAI"})");
    ASSERT_TRUE(reply.success) << reply.message;
    EXPECT_EQ(reply.message, kDoneText);
    const std::string id = PreSaleNamed("W-NOVO");
    // The new row is found by the name sent, and its id must be 36 characters long.
    EXPECT_EQ(id.size(), 36u);
    // Company E1's stock and price table; user U-ANA, whose person sells.
    EXPECT_EQ(Scalar("select concat_ws('|', numero, empresa_id, estoque_id, tabelapreco_id, usuario_id,"
                     " vendedor_pessoa_id, cpf, telefone, pessoa_id, valortotal, valorsubtotal, data = curdate(),"
                     " date(datahora) = data, datacadastro is not null) from prevenda where prevenda_id = '" + id + "'"),
              "A000042|E1|EST1|TP1|U-ANA|P-ANA|12345678909|1133335555|P-CAI|0.0000|0.0000|1|1|1");
    EXPECT_EQ(Scalar("select valor from sequencia where tabela = 'prevenda' and campo = 'numero'"), "42");
}

// Without tabelapreco_id the pre-sale takes the company's table (TP1 in the test above); a sent
// one is stored in its place.
TEST_F(PreSaleWritesTest, APriceTableSentReplacesTheCompanys) {
    ASSERT_TRUE(Write("novopedido", R"({"nome":"W-TAB","tabelapreco_id":"W-TP2"})").success);
    EXPECT_EQ(Scalar("select tabelapreco_id from prevenda where nomepessoa = 'W-TAB'"), "W-TP2");
}

// Ten creations run at once on one empty counter. Ten distinct numbers prove no two draws got the
// same value. Each number is six characters, with no prefix in front, because the counter row is
// created without one.
TEST_F(PreSaleWritesTest, TenCreationsAtOnceDrawTenNumbers) {
    // No counter yet: the first draws race to create it.
    Sql("delete from sequencia where tabela = 'prevenda'");
    constexpr int kCreations = 10;
    // The replies are sized before any thread starts, so each thread writes only its own element
    // and the vector is never resized while they run.
    std::vector<WriteReply> replies(kCreations);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCreations; ++i)
        threads.emplace_back([&, i] { replies[i] = Write("novopedido", R"({"nome":"W-PARALELO"})"); });
    // Every thread is joined before the replies are read.
    for (auto& t : threads) t.join();

    for (const WriteReply& reply : replies) EXPECT_TRUE(reply.success) << reply.message;
    EXPECT_EQ(Scalar("select concat_ws('|', count(*), count(distinct numero), min(length(numero)),"
                     " max(length(numero))) from prevenda where nomepessoa = 'W-PARALELO'"),
              "10|10|6|6");
}

// The pre-sale starts with cpf, telefone, pessoa_id, the service flag and a 40 item. After the
// change, only the customer's columns differ, and dataalterado is set.
TEST_F(PreSaleWritesTest, TheCustomerChangeWritesOnlyTheCustomer) {
    InsertPreSale("W-PV-C", ", cpf, telefone, pessoa_id, flagservico", ", '111', '222', 'P-ANA', '1'");
    // Totals must still read 40 after the change: the customer change neither recomputes nor
    // clears them.
    InsertItem("W-I1", "W-PV-C", 1, "W-SRV", "1", "40");
    // Members left out or empty clear their columns, as a saved row would.
    const WriteReply reply = Write("ajustapedido", R"({"prevenda_id":"W-PV-C","nome":"W-Novo nome","cpf":""})");
    ASSERT_TRUE(reply.success) << reply.message;
    EXPECT_EQ(Scalar("select concat_ws('|', coalesce(cpf, '<null>'), nomepessoa, coalesce(telefone, '<null>'),"
                     " coalesce(pessoa_id, '<null>'), valortotal, valorsubtotal, flagservico,"
                     " dataalterado is not null) from prevenda where prevenda_id = 'W-PV-C'"),
              "<null>|W-Novo nome|<null>|<null>|40.0000|40.0000|1|1");
}

// Trimmed as "novopedido" and every saved row trim them: a padded CPF or
// person id would no longer match its lookups.
TEST_F(PreSaleWritesTest, TheCustomerChangeTrimsTheCustomersTexts) {
    InsertPreSale("W-PV-C");
    // Each text is padded differently: blanks, tabs, and a trailing CR LF on pessoa_id. All of
    // them must come back without the padding.
    const WriteReply reply = Write("ajustapedido", R"({"prevenda_id":"W-PV-C","cpf":" 12345678901 ",)"
                                                   R"("nome":"  W-Maria  ","telefone":"\t11 5555-0000\t",)"
                                                   R"("pessoa_id":" P-ANA\r\n"})");
    ASSERT_TRUE(reply.success) << reply.message;
    EXPECT_EQ(Scalar("select concat('[', concat_ws('|', cpf, nomepessoa, telefone, pessoa_id), ']') from prevenda"
                     " where prevenda_id = 'W-PV-C'"),
              "[12345678901|W-Maria|11 5555-0000|P-ANA]");
}

// A key wider than its column is refused, never stored cut.
TEST_F(PreSaleWritesTest, CustomerKeysPastTheirColumnsAreRefused) {
    InsertPreSale("W-PV-C");
    const std::string before = PreSaleState("W-PV-C");
    // 40 characters against a column that holds 36.
    const std::string wide_id(40, 'P');
    WriteReply reply = Write("ajustapedido", R"({"prevenda_id":"W-PV-C","pessoa_id":")" + wide_id + "\"}");
    EXPECT_FALSE(reply.success);
    EXPECT_EQ(reply.message, "\"pessoa_id\" tem 40 caracteres; a coluna guarda 36");
    // This CPF text is 20 characters against 18.
    reply = Write("ajustapedido", R"({"prevenda_id":"W-PV-C","cpf":"12.345.678/0001-90-1"})");
    EXPECT_FALSE(reply.success);
    EXPECT_EQ(reply.message, "\"cpf\" tem 20 caracteres; a coluna guarda 18");
    // Neither refusal touched the row.
    EXPECT_EQ(PreSaleState("W-PV-C"), before);
    // Creating a pre-sale applies the same width check, and no row is written.
    reply = Write("novopedido", R"({"nome":"W-Largo","pessoa_id":")" + wide_id + "\"}");
    EXPECT_FALSE(reply.success);
    EXPECT_EQ(reply.message, "\"pessoa_id\" tem 40 caracteres; a coluna guarda 36");
    EXPECT_EQ(Scalar("select count(*) from prevenda where nomepessoa = 'W-Largo'"), "0");
}

// Every state that blocks item writes also blocks the customer change. Processed, cancelled,
// deleted and missing pre-sales all answer "not found", so only a closed or held one gets its own
// message.
TEST_F(PreSaleWritesTest, TheCustomerChangeIsRefusedWhereItemsAreToo) {
    struct Case {
        const char* name;
        const char* setup;
        bool held;
        const char* message;
    };
    const Case cases[] = {
        {"held at a terminal", "", true, "Esta prevenda está aberta no terminal"},
        {"closed", "update prevenda set flagpermitefaturar = '1' where prevenda_id = 'W-PV-C'", false,
         "Esta pré-venda já está fechada"},
        {"processed", "update prevenda set flagprocessado = '1' where prevenda_id = 'W-PV-C'", false,
         "Pre-venda não encontrada"},
        {"cancelled", "update prevenda set flagcancelado = '1' where prevenda_id = 'W-PV-C'", false,
         "Pre-venda não encontrada"},
        {"deleted", "update prevenda set flagexcluido = '1' where prevenda_id = 'W-PV-C'", false,
         "Pre-venda não encontrada"},
        {"unknown", "delete from prevenda where prevenda_id = 'W-PV-C'", false, "Pre-venda não encontrada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the fixture's rows, since an earlier case may have flagged
        // or deleted W-PV-C.
        TearDown();
        SetUp();
        InsertPreSale("W-PV-C");
        // The held case opens the pre-sale in a desktop session and has no SQL to run.
        if (c.held) HoldInDesktopSession(*env, "prevenda", "W-PV-C");
        if (*c.setup) Sql(c.setup);
        const std::string before = PreSaleState("W-PV-C");
        // The body would change both the name and the cpf if it were let through, so an unchanged
        // state shows the refusal wrote nothing.
        const WriteReply reply = Write("ajustapedido", R"({"prevenda_id":"W-PV-C","nome":"W-Outro","cpf":"999"})");
        EXPECT_FALSE(reply.success);
        EXPECT_EQ(reply.message, c.message);
        EXPECT_EQ(PreSaleState("W-PV-C"), before);
    }
}

}  // namespace
}  // namespace zelto::test
