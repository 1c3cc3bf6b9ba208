// Items of a pre-sale through the app's routes: numbering, prices, the
// header's totals, a basket of products or of services, the refusals, and
// many adds to one pre-sale at once.
#include <string>
#include <thread>
#include <vector>

#include "tests/services/prevenda/writes_test_support.h"
#include "tests/services/support/refusals.h"

namespace zelto::test {
namespace {

using PreSaleItemsTest = PreSaleWriteTest;

// Tests of the pre-sale item writes ("novoitemprevenda" and "removeritemprevenda"), plus
// "novopedido" and "ajustapedido", sent through the shared Write helper. Results are read with
// Scalar from prevendaproduto and the prevenda header. From the expected values, W-PR4 prices at
// 4.00 in the default table and 4.50 in W-TP2, and the service W-SRV prices at 40.00. The refusal
// tests compare PreSaleState before and after, so a refused write that left any row changed would
// fail. Several tests reseed inside their loop with TearDown and SetUp. The failure test adds a
// trigger and drops it before its checks.
std::string AddBody(const std::string& prevenda_id, const std::string& produto_id, const std::string& quantidade,
                    const std::string& extra = "") {
    // The quantity is put into the JSON as given, without quotes, so a caller can send a number, a
    // quoted text, true, a list or an object. Any extra text is placed before the closing brace,
    // so it must start with a comma.
    return "{\"prevenda_id\":\"" + prevenda_id + "\",\"produto_id\":\"" + produto_id + "\",\"quantidade\":" +
           quantidade + extra + "}";
}

// The item id must belong to the named pre-sale: removing W-OUTRO1 through W-PV-R is refused as an
// unknown item.
std::string RemoveBody(const std::string& prevenda_id, const std::string& item_id) {
    return "{\"prevenda_id\":\"" + prevenda_id + "\",\"prevendaproduto_id\":\"" + item_id + "\"}";
}

TEST_F(PreSaleItemsTest, APreSaleFromItsCreationToItsCustomer) {
    // The pre-sale is created empty through the app, then found by its name.
    ASSERT_TRUE(Write("novopedido", R"({"nome":"W-VIDA","cpf":"","telefone":""})").success);
    const std::string id = PreSaleNamed("W-VIDA");
    const std::string where = " where prevenda_id = '" + id + "'";

    // 2.5 at 4.00: the item stores 10, and both header totals rise by 10.
    WriteReply reply = Write("novoitemprevenda",
                             AddBody(id, "W-PR4", "2.5", R"(,"vendedor_pessoa_id":"P-BRU","animal_id":"W-AN")"));
    ASSERT_TRUE(reply.success) << reply.message;
    EXPECT_EQ(reply.message, kDoneText);
    // Item 1 takes the product's code W4 and name, and stores 4.00 as both the unit price and the
    // table price. 2.5 × 4.00 gives a total of 10, and the item gets a generated 36-character id.
    EXPECT_EQ(Scalar("select concat_ws('|', numeroitem, produto_id, codigoproduto, nomeproduto, quantidade,"
                     " valorunitario, valorunitariotabela, valortotal, vendedor_pessoa_id, animal_id,"
                     " length(prevendaproduto_id)) from prevendaproduto" + where),
              "1|W-PR4|W4|Ração 4 kg|2.5000|4.0000|4.0000|10.0000|P-BRU|W-AN|36");
    // The first item is a product, so the service flag becomes 0.
    EXPECT_EQ(Scalar("select concat_ws('|', valortotal, valorsubtotal, flagservico) from prevenda" + where),
              "10.0000|10.0000|0");

    // The first item made it a basket of products: a service is refused and
    // nothing is written.
    const std::string before = PreSaleState(id);
    // PreSaleState is compared before and after, to prove the refused service left the header and
    // the items alone.
    reply = Write("novoitemprevenda", AddBody(id, "W-SRV", "1"));
    EXPECT_FALSE(reply.success);
    EXPECT_EQ(reply.message, "O pedido deve ser exclusivamente de produtos ou serviços");
    EXPECT_EQ(PreSaleState(id), before);

    // Another product takes item 2.
    ASSERT_TRUE(Write("novoitemprevenda", AddBody(id, "W-PR4", "1")).success);
    // Item 2 is 1 × 4.00. The header totals are 10 + 4 = 14.
    EXPECT_EQ(Scalar("select group_concat(concat(numeroitem, ':', valortotal) order by numeroitem) from"
                     " prevendaproduto" + where),
              "1:10.0000,2:4.0000");
    EXPECT_EQ(Scalar("select concat_ws('|', valortotal, valorsubtotal) from prevenda" + where), "14.0000|14.0000");

    // Removing the first item lowers both totals by its 10.
    const std::string first = Scalar("select prevendaproduto_id from prevendaproduto" + where + " and numeroitem = 1");
    // The first item is removed by its generated id, read back through its number.
    reply = Write("removeritemprevenda", RemoveBody(id, first));
    ASSERT_TRUE(reply.success) << reply.message;
    // The item left keeps number 2. Items are not renumbered when one is removed.
    EXPECT_EQ(Scalar("select group_concat(numeroitem) from prevendaproduto" + where), "2");
    EXPECT_EQ(Scalar("select concat_ws('|', valortotal, valorsubtotal) from prevenda" + where), "4.0000|4.0000");

    // The customer, named afterwards, leaves the items and totals alone.
    reply = Write("ajustapedido", "{\"prevenda_id\":\"" + id +
                                      R"(","cpf":"12345678909","nome":"W-VIDA","telefone":"11988887777","pessoa_id":"P-CAI"})");
    // Naming the customer sets the CPF, phone and pessoa_id, while the totals stay at 14 − 10 = 4.
    ASSERT_TRUE(reply.success) << reply.message;
    EXPECT_EQ(Scalar("select concat_ws('|', cpf, nomepessoa, telefone, pessoa_id, valortotal, valorsubtotal) from"
                     " prevenda" + where),
              "12345678909|W-VIDA|11988887777|P-CAI|4.0000|4.0000");
}

TEST_F(PreSaleItemsTest, TheFirstItemMakesABasketOfServices) {
    InsertPreSale("W-PV-S");
    // 1 × 40.00 gives 40. The first item being a service sets the flag to 1, and a product after
    // it is refused with the single item left.
    ASSERT_TRUE(Write("novoitemprevenda", AddBody("W-PV-S", "W-SRV", "1")).success);
    EXPECT_EQ(Scalar("select concat_ws('|', flagservico, valortotal) from prevenda where prevenda_id = 'W-PV-S'"),
              "1|40.0000");
    const WriteReply reply = Write("novoitemprevenda", AddBody("W-PV-S", "W-PR4", "1"));
    EXPECT_FALSE(reply.success);
    EXPECT_EQ(reply.message, "O pedido deve ser exclusivamente de produtos ou serviços");
    EXPECT_EQ(Scalar("select count(*) from prevendaproduto where prevenda_id = 'W-PV-S'"), "1");
}

TEST_F(PreSaleItemsTest, ABasketWithoutAServiceFlagHoldsProducts) {
    // Made elsewhere, with items but no flag: it reads as a basket of products.
    InsertPreSale("W-PV-N");
    // The seeded item is 1 × 4 with no service flag on the header. The product add that follows
    // succeeds and becomes number 2. The service add is then refused, which the message and the
    // count of 2 show.
    InsertItem("W-I1", "W-PV-N", 1, "W-PR4", "1", "4");
    ASSERT_TRUE(Write("novoitemprevenda", AddBody("W-PV-N", "W-PR4", "1")).success);
    const WriteReply reply = Write("novoitemprevenda", AddBody("W-PV-N", "W-SRV", "1"));
    EXPECT_EQ(reply.message, "O pedido deve ser exclusivamente de produtos ou serviços");
    EXPECT_EQ(Scalar("select concat_ws('|', count(*), max(numeroitem)) from prevendaproduto where prevenda_id = 'W-PV-N'"),
              "2|2");
}

TEST_F(PreSaleItemsTest, ThePreSalesPriceTableWinsOverTheCompanys) {
    InsertPreSale("W-PV-T");
    // W-TP2 prices W-PR4 at 4.50, so 2 items total 9.00.
    Sql("update prevenda set tabelapreco_id = 'W-TP2' where prevenda_id = 'W-PV-T'");
    ASSERT_TRUE(Write("novoitemprevenda", AddBody("W-PV-T", "W-PR4", "2")).success);
    EXPECT_EQ(Scalar("select concat_ws('|', valorunitario, valortotal) from prevendaproduto"
                     " where prevenda_id = 'W-PV-T'"),
              "4.5000|9.0000");
}

// The item is priced for the company of the salesperson's token, in the
// pre-sale's price table, whichever company the pre-sale belongs to: the
// store's price of the seller who adds it.
TEST_F(PreSaleItemsTest, AnItemIsPricedForTheTokensCompany) {
    InsertPreSale("W-PV-E");  // company E1
    // The added row prices W-PR4 at 3.80 for company E2 in table TP1. The first add uses a token
    // of company E1 and gets 4.00, the second uses a token of company E2 and gets 3.80, so the
    // header totals 7.80.
    Sql("insert into produtotabelaprecoempresa (produtotabelaprecoempresa_id, produto_id, tabelapreco_id, empresa_id,"
        " precofinal, flagexcluido) values ('W-PE2', 'W-PR4', 'TP1', 'E2', 3.8, '0')");
    ASSERT_TRUE(Write("novoitemprevenda", AddBody("W-PV-E", "W-PR4", "1")).success);              // a user of E1
    ASSERT_TRUE(Write("novoitemprevenda", AddBody("W-PV-E", "W-PR4", "1"), "TOK-BRU").success);  // a user of E2
    EXPECT_EQ(Scalar("select group_concat(concat(numeroitem, ':', valorunitario) order by numeroitem)"
                     " from prevendaproduto where prevenda_id = 'W-PV-E'"),
              "1:4.0000,2:3.8000");
    EXPECT_EQ(Scalar("select valortotal from prevenda where prevenda_id = 'W-PV-E'"), "7.8000");
}

TEST_F(PreSaleItemsTest, AQuantityTextIsReadAsItsNumber) {
    InsertPreSale("W-PV-Q");
    // The quoted "2.5" is read as 2.5, and 2.5 × 4.00 gives 10.
    ASSERT_TRUE(Write("novoitemprevenda", AddBody("W-PV-Q", "W-PR4", "\"2.5\"")).success);
    EXPECT_EQ(Scalar("select concat_ws('|', quantidade, valortotal) from prevendaproduto where prevenda_id = 'W-PV-Q'"),
              "2.5000|10.0000");
}

TEST_F(PreSaleItemsTest, RefusedChangesWriteNothing) {
    struct Case {
        const char* name;
        const char* route;
        std::string body;
        const char* setup;  // SQL run first
        const char* message;
    };
    const std::string add = AddBody("W-PV-R", "W-PR4", "1");
    const std::string remove = RemoveBody("W-PV-R", "W-I1");
    // A pre-sale that is processed, cancelled, deleted or unknown answers "not found". A closed
    // one answers with its own text, and a held one with the terminal text. Quantities of 0,
    // negative, missing, non-number, or too large for the quantity or total column answer
    // "Quantidade inválida".
    const Case cases[] = {
        {"add to a pre-sale held at a terminal", "novoitemprevenda", add, "", "Esta prevenda está aberta no terminal"},
        {"remove from a pre-sale held at a terminal", "removeritemprevenda", remove, "",
         "Esta prevenda está aberta no terminal"},
        {"add to a closed pre-sale", "novoitemprevenda", add,
         "update prevenda set flagpermitefaturar = '1' where prevenda_id = 'W-PV-R'", "Esta pré-venda já está fechada"},
        {"remove from a closed pre-sale", "removeritemprevenda", remove,
         "update prevenda set flagpermitefaturar = '1' where prevenda_id = 'W-PV-R'", "Esta pré-venda já está fechada"},
        {"add to a processed pre-sale", "novoitemprevenda", add,
         "update prevenda set flagprocessado = '1' where prevenda_id = 'W-PV-R'", "Pré-Venda não encontrada"},
        {"remove from a processed pre-sale", "removeritemprevenda", remove,
         "update prevenda set flagprocessado = '1' where prevenda_id = 'W-PV-R'", "Pré-Venda não encontrada"},
        {"add to a cancelled pre-sale", "novoitemprevenda", add,
         "update prevenda set flagcancelado = '1' where prevenda_id = 'W-PV-R'", "Pré-Venda não encontrada"},
        {"remove from a deleted pre-sale", "removeritemprevenda", remove,
         "update prevenda set flagexcluido = '1' where prevenda_id = 'W-PV-R'", "Pré-Venda não encontrada"},
        {"add to an unknown pre-sale", "novoitemprevenda", AddBody("W-NENHUMA", "W-PR4", "1"), "",
         "Pré-Venda não encontrada"},
        {"remove an unknown item", "removeritemprevenda", RemoveBody("W-PV-R", "W-NADA"), "",
         "Item da Pré-Venda não encontrado"},
        {"remove another pre-sale's item", "removeritemprevenda", RemoveBody("W-PV-R", "W-OUTRO1"), "",
         "Item da Pré-Venda não encontrado"},
        {"add an unknown product", "novoitemprevenda", AddBody("W-PV-R", "W-NENHUM", "1"), "",
         "Produto não encontrado"},
        {"quantity 0", "novoitemprevenda", AddBody("W-PV-R", "W-PR4", "0"), "", "Quantidade inválida"},
        {"a negative quantity", "novoitemprevenda", AddBody("W-PV-R", "W-PR4", "-2"), "", "Quantidade inválida"},
        {"no quantity", "novoitemprevenda", R"({"prevenda_id":"W-PV-R","produto_id":"W-PR4"})", "",
         "Quantidade inválida"},
        {"a quantity past the column", "novoitemprevenda", AddBody("W-PV-R", "W-PR4", "1e12"), "",
         "Quantidade inválida"},
        {"a total past the column", "novoitemprevenda", AddBody("W-PV-R", "W-PR4", "99999999999"), "",
         "Quantidade inválida"},
        // true/false, lists and objects are no numbers (read as one, true would add an item).
        {"a quantity of true", "novoitemprevenda", AddBody("W-PV-R", "W-PR4", "true"), "", "Quantidade inválida"},
        {"a quantity in a list", "novoitemprevenda", AddBody("W-PV-R", "W-PR4", "[2]"), "", "Quantidade inválida"},
        {"a quantity in an object", "novoitemprevenda", AddBody("W-PV-R", "W-PR4", "{\"q\":2}"), "",
         "Quantidade inválida"},
        {"a quantity text past the column", "novoitemprevenda", AddBody("W-PV-R", "W-PR4", "\"1e14\""), "",
         "Quantidade inválida"},
        // Keys the item stores as they come: cut, they would name another record.
        {"a seller id past its column", "novoitemprevenda",
         AddBody("W-PV-R", "W-PR4", "1", ",\"vendedor_pessoa_id\":\"" + std::string(40, 'V') + "\""), "",
         "\"vendedor_pessoa_id\" tem 40 caracteres; a coluna guarda 36"},
        {"a pet id past its column", "novoitemprevenda",
         AddBody("W-PV-R", "W-PR4", "1", ",\"animal_id\":\"" + std::string(37, 'A') + "\""), "",
         "\"animal_id\" tem 37 caracteres; a coluna guarda 36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from clean rows: W-PV-R with item W-I1 (2 × 4), and W-PV-OUTRA with
        // item W-OUTRO1.
        TearDown();
        SetUp();
        InsertPreSale("W-PV-R");
        InsertItem("W-I1", "W-PV-R", 1, "W-PR4", "2", "4");
        InsertPreSale("W-PV-OUTRA");
        InsertItem("W-OUTRO1", "W-PV-OUTRA", 1, "W-PR4", "1", "4");
        // The desktop hold is chosen by the case's name. Only names containing "terminal" get it,
        // so renaming a case changes its setup.
        if (std::string(c.name).find("terminal") != std::string::npos) HoldInDesktopSession(*env, "prevenda", "W-PV-R");
        // The case's SQL runs after the seeding, because it updates the seeded W-PV-R.
        if (*c.setup) Sql(c.setup);
        // Both pre-sales are captured, so a refused remove of W-OUTRO1 must leave the other
        // pre-sale unchanged too.
        const std::string before = PreSaleState("W-PV-R") + PreSaleState("W-PV-OUTRA");

        const WriteReply reply = Write(c.route, c.body);
        EXPECT_FALSE(reply.success);
        EXPECT_EQ(reply.message, c.message);
        EXPECT_EQ(PreSaleState("W-PV-R") + PreSaleState("W-PV-OUTRA"), before);
    }
}

TEST_F(PreSaleItemsTest, AFailedWriteLeavesNeitherTheItemNorTheTotal) {
    InsertPreSale("W-PV-F");
    const std::string before = PreSaleState("W-PV-F");
    // The trigger fails every update of prevenda, which is the header total written after the item
    // insert.
    Sql("create trigger w_falha_prevenda before update on prevenda for each row"
        " signal sqlstate '45000' set message_text = 'gravacao recusada'");
    const WriteReply reply = Write("novoitemprevenda", AddBody("W-PV-F", "W-PR4", "1"));
    Sql("drop trigger w_falha_prevenda");
    EXPECT_FALSE(reply.success);
    // The reply is the database's text alone, with no prefix. The unchanged state shows the item
    // insert was undone along with the failed header update.
    EXPECT_EQ(reply.message, "gravacao recusada");
    // The item was inserted before the header failed: rolled back with it.
    EXPECT_EQ(PreSaleState("W-PV-F"), before);
}

TEST_F(PreSaleItemsTest, TenAddsAtOnceNumberTheItemsOneToTen) {
    InsertPreSale("W-PV-P");
    constexpr int kAdds = 10;
    std::vector<WriteReply> replies(kAdds);
    std::vector<std::thread> threads;
    // Ten adds of 1.5 to the same pre-sale run at once.
    for (int i = 0; i < kAdds; ++i)
        threads.emplace_back([&, i] { replies[i] = Write("novoitemprevenda", AddBody("W-PV-P", "W-PR4", "1.5")); });
    for (auto& t : threads) t.join();

    for (const WriteReply& reply : replies) EXPECT_TRUE(reply.success) << reply.message;
    // Each add must get its own number, with no repeats and no gaps from 1 to 10.
    EXPECT_EQ(Scalar("select group_concat(numeroitem order by numeroitem) from prevendaproduto"
                     " where prevenda_id = 'W-PV-P'"),
              "1,2,3,4,5,6,7,8,9,10");
    // 10 x 1.5 x 4.00: no add's total was lost.
    EXPECT_EQ(Scalar("select concat_ws('|', valortotal, valorsubtotal) from prevenda where prevenda_id = 'W-PV-P'"),
              "60.0000|60.0000");
}

}  // namespace
}  // namespace zelto::test
