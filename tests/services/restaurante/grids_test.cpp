// The tables and tabs grids and the order of a table or tab.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/restaurante/waiter_test_support.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

class GridsTest : public WaiterTest {};

std::string FreeTable(int n) {
    return "{\"pedido_id\":null,\"numero\":null,\"numeromesa\":\"" + std::to_string(n) +
           "\",\"flagmesafechada\":\"0\",\"statusmesa\":\"green\",\"dataalterado\":null,\"valortotal\":null,"
           "\"nomepessoa\":null,\"nomevendedor\":null}";
}

std::string AllTablesFree() {
    std::string grid = "{\"success\":1,\"data\":{\"pedido\":[";
    for (int n = 1; n <= 240; ++n) grid += (n > 1 ? "," : "") + FreeTable(n);
    grid += "]}}";
    return grid;
}

TEST_F(GridsTest, TablesWithoutOpenOrdersAreAllGreen) {
    EXPECT_EQ(GetText("/zelto/restaurante/mesas"), AllTablesFree());
}

// The free rows are kept made for every request thread: many polls at once
// all get the whole grid, every time.
TEST_F(GridsTest, TablesPolledAtOnceAllGetTheWholeGrid) {
    const std::string expected = AllTablesFree();
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> pollers;
    for (int& count : wrong)
        pollers.emplace_back([&count, &expected] {
            for (int i = 0; i < 10; ++i) count += GetText("/zelto/restaurante/mesas") != expected;
        });
    for (std::thread& poller : pollers) poller.join();
    for (int count : wrong) EXPECT_EQ(count, 0);
}

TEST_F(GridsTest, TablesColouredByTheirOpenOrders) {
    const std::string today = Scalar("select date_format(curdate(), '%Y-%m-%dT00:00:00.000')");
    InsertOrder("A-5", "000010", "5", "", "'0', null, '0', null", {{"PR-XBUR", "X-Burguer", 2, 10.5}});
    InsertOrder("B-5", "000011", "5", "", "'1', null, '0', null", {});              // second order of table 5
    InsertOrder("C-7", "000012", "7", "", "'1', '0', '0', '0'", {});               // closed for payment
    InsertOrder("D-12", "000013", "12", "", "null, null, null, null", {});         // flag null: open
    InsertOrder("E-20", "000014", "20", "", "'0', '1', '0', null", {});            // cancelled
    InsertOrder("F-21", "000015", "21", "", "'0', null, '1', null", {});           // deleted
    InsertOrder("G-22", "000016", "22", "", "'0', null, '0', '1'", {});            // invoiced
    InsertOrder("H-07", "000017", "07", "", "'0', null, '0', null", {});           // "07" is not table 7
    InsertOrder("I-241", "000018", "241", "", "'0', null, '0', null", {});         // beyond the grid
    InsertOrder("J-T3", "000019", "", "3", "'0', null, '0', null", {});            // a tab only
    Sql("update pedido set nomepessoa = 'João' where pedido_id = 'A-5'");

    auto order = [&](const std::string& id, const std::string& numero, int mesa, const std::string& closed,
                     const std::string& status, const std::string& total, const std::string& nome) {
        return "{\"pedido_id\":\"" + id + "\",\"numero\":\"" + numero + "\",\"numeromesa\":\"" +
               std::to_string(mesa) + "\",\"flagmesafechada\":\"" + closed + "\",\"statusmesa\":\"" + status +
               "\",\"dataalterado\":\"" + today + "\",\"valortotal\":" + total + ",\"nomepessoa\":" + nome +
               ",\"nomevendedor\":\"Gar\\u00e7om: Teste\"}";
    };
    std::string expected = "{\"success\":1,\"data\":{\"pedido\":[";
    for (int n = 1; n <= 240; ++n) {
        if (n > 1) expected += ",";
        if (n == 5)
            expected += order("A-5", "000010", 5, "0", "orange", "21", "\"Jo\\u00e3o\"");  // the first of two
        else if (n == 7)
            expected += order("C-7", "000012", 7, "1", "red", "0", "null");
        else if (n == 12)
            expected += order("D-12", "000013", 12, "0", "orange", "0", "null");
        else
            expected += FreeTable(n);
    }
    expected += "]}}";
    EXPECT_EQ(GetText("/zelto/restaurante/mesas"), expected);
}

TEST_F(GridsTest, TabsGrid) {
    InsertOrder("T-7", "000020", "", "7", "'0', null, '0', null", {{"PR-COCA", "Coca", 1, 6.5}});
    InsertOrder("T-9", "000021", "4", "9", "'1', null, '0', null", {});
    InsertOrder("T-12", "000022", "", "012", "'0', null, '0', null", {});  // "012" is not tab 12

    const std::string today = Scalar("select date_format(curdate(), '%Y-%m-%dT00:00:00.000')");
    std::string expected = "{\"success\":1,\"data\":{\"pedido\":[";
    for (int n = 1; n <= 999; ++n) {
        char number[4];
        std::snprintf(number, sizeof number, "%03d", n);
        if (n > 1) expected += ",";
        if (n == 7 || n == 9) {
            // The tab grid does not show the order's table number.
            expected += std::string("{\"pedido_id\":\"") + (n == 7 ? "T-7" : "T-9") + "\",\"numero\":\"" +
                        (n == 7 ? "000020" : "000021") + "\",\"numeromesa\":null,\"numerocomanda\":\"" + number +
                        "\",\"flagmesafechada\":\"" + (n == 7 ? "0" : "1") + "\",\"statusmesa\":\"" +
                        (n == 7 ? "orange" : "red") + "\",\"dataalterado\":\"" + today + "\",\"valortotal\":" +
                        (n == 7 ? "6.5" : "0") + ",\"nomepessoa\":null,\"nomevendedor\":\"Gar\\u00e7om: Teste\"}";
        } else {
            expected += std::string("{\"pedido_id\":null,\"numero\":null,\"numeromesa\":null,\"numerocomanda\":\"") +
                        number +
                        "\",\"flagmesafechada\":\"0\",\"statusmesa\":\"green\",\"dataalterado\":null,"
                        "\"valortotal\":null,\"nomepessoa\":null,\"nomevendedor\":null}";
        }
    }
    expected += "]}}";
    EXPECT_EQ(GetText("/zelto/restaurante/comandas"), expected);
}

TEST_F(GridsTest, OrderOfATableOrTab) {
    InsertOrder("O-12", "000030", "12", "", "'0', null, '0', null",
                {{"PR-XBUR", "X-Burguer", 2, 10.5}, {"PR-COCA", "Coca", 1, 6.5, true}});
    InsertOrder("O-13", "000031", "13", "5", "'0', null, '0', '1'", {{"PR-COCA", "Coca", 1, 6.5}});  // invoiced
    InsertOrder("O-14", "000032", "14", "8", "null, null, null, null", {});

    json table = json::parse(GetText("/zelto/restaurante/mesa/12"));
    EXPECT_EQ(table["success"], 1);
    ASSERT_EQ(table["data"]["pedido"].size(), 2u);  // cancelled lines included
    json first = table["data"]["pedido"][0];
    if (first["pedidoproduto_id"] != "O-12-L1") first = table["data"]["pedido"][1];
    EXPECT_EQ(first.dump(),
              "{\"pedido_id\":\"O-12\",\"pedidoproduto_id\":\"O-12-L1\",\"produto_id\":\"PR-XBUR\",\"numero\":\"000030\","
              "\"numeromesa\":\"12\",\"flagmesafechada\":\"0\",\"valortotalpedido\":21,\"quantidade\":2,"
              "\"valorunitario\":10.5,\"valortotalitem\":21,\"codigo\":\"2001\",\"nome\":\"X-Burguer\"}");
    // By order id.
    EXPECT_EQ(json::parse(GetText("/zelto/restaurante/mesa/O-12"))["data"]["pedido"].size(), 2u);
    // An invoiced order is no longer open.
    EXPECT_EQ(GetText("/zelto/restaurante/mesa/13"), "{\"success\":0,\"message\":\"Nenhum dado encontrado\"}");
    EXPECT_EQ(GetText("/zelto/restaurante/mesa/O-13"), "{\"success\":0,\"message\":\"Nenhum dado encontrado\"}");
    // An order without lines: one row whose line columns are null.
    EXPECT_EQ(GetText("/zelto/restaurante/mesa/14"),
              "{\"success\":1,\"data\":{\"pedido\":[{\"pedido_id\":\"O-14\",\"pedidoproduto_id\":null,"
              "\"produto_id\":null,\"numero\":\"000032\",\"numeromesa\":\"14\",\"flagmesafechada\":null,"
              "\"valortotalpedido\":0,\"quantidade\":null,\"valorunitario\":null,\"valortotalitem\":null,"
              "\"codigo\":null,\"nome\":null}]}}");
    // Tabs.
    EXPECT_EQ(GetText("/zelto/restaurante/comanda/8"),
              "{\"success\":1,\"data\":{\"pedido\":[{\"pedido_id\":\"O-14\",\"pedidoproduto_id\":null,"
              "\"produto_id\":null,\"numero\":\"000032\",\"numeromesa\":\"14\",\"numerocomanda\":\"8\","
              "\"flagmesafechada\":null,\"valortotalpedido\":0,\"quantidade\":null,\"valorunitario\":null,"
              "\"valortotalitem\":null,\"codigo\":null,\"nome\":null}]}}");
    EXPECT_EQ(GetText("/zelto/restaurante/comanda/5"), "{\"success\":0,\"message\":\"Nenhum dado encontrado\"}");
    EXPECT_EQ(GetText("/zelto/restaurante/mesa/x'y"), "{\"success\":0,\"message\":\"Nenhum dado encontrado\"}");
}

}  // namespace
}  // namespace zelto::test
