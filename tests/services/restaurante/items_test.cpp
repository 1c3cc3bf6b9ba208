// Adding one item or a batch to the open order of a table or tab.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/restaurante/waiter_test_support.h"
#include "tests/services/support/refusals.h"

namespace zelto::test {
namespace {

class ItemsTest : public WaiterTest {
protected:
    static constexpr const char* kDone = "{\"success\":true,\"message\":\"A\\u00e7\\u00e3o efetuada com sucesso\"}";
    static std::string Refused(const std::string& escaped_message) {
        return "{\"success\":false,\"message\":\"" + escaped_message + "\"}";
    }
    static std::string AddItem(const std::string& body, const std::string& token = "TOK-ANA") {
        return PostText("/zelto/restaurante/pedido", token, body);
    }
    static std::string AddBatch(const std::string& body, const std::string& token = "TOK-BRU") {
        return PostText("/zelto/restaurante/pedidos", token, body);
    }
    static std::string OrderOf(const std::string& column, const std::string& value, const std::string& what) {
        return Scalar("select " + what + " from pedido where " + column + " = '" + value + "'");
    }
};

// The sessions' latin1 is Windows-1252: the characters the store's programs
// can store (ISO-8859-1 has none of these) are stored as its bytes and read
// back unchanged.
TEST_F(ItemsTest, WindowsCharactersSurviveTheRoundTrip) {
    const std::string text = "€ – — ‘ ’ “ ” … Š Ž Œ";
    const std::string bytes = "80209620972091209220932094208520" "8A208E208C";  // hex, Windows-1252
    Sql("update produto set nome = '" + text + "' where produto_id = 'PR-XBUR'");
    EXPECT_EQ(AddItem("{\"numeromesa\":\"14\",\"produto_id\":\"PR-XBUR\",\"complemento\":\"" + text +
                      "\",\"quantidade\":1}"),
              kDone);
    // The complement came from the request, the product's name from the database through the service.
    EXPECT_EQ(Scalar("select concat_ws('|', hex(complementoproduto), hex(nomeproduto)) from pedidoproduto"),
              bytes + "|" + bytes);
    const auto order = nlohmann::json::parse(GetText("/zelto/restaurante/mesa/14"));
    EXPECT_EQ(order.at("data").at("pedido").at(0).at("nome"), text) << order.dump();
}

TEST_F(ItemsTest, OneItemCreatesTheOrder) {
    EXPECT_EQ(AddItem("{\"numeromesa\":\"12\",\"numerocomanda\":\"\",\"produto_id\":\"PR-XBUR\","
                      "\"complemento\":\"sem cebola, pão integral\",\"quantidade\":2}"),
              kDone);
    EXPECT_EQ(Scalar("select count(*) from pedido"), "1");
    EXPECT_EQ(Scalar("select concat_ws('|', numero, numeromesa, coalesce(numerocomanda, '<null>'), empresa_id,"
                     " coalesce(vendedor_pessoa_id, '<null>'), estoque_id, tabelapreco_id, estruturacusto_id,"
                     " naturezaoperacao_id, valortotal, valortotalprodutos, coalesce(flagtipooperacao, '<null>'),"
                     " data = curdate(), datacadastro is not null, dataalterado is not null) from pedido"),
              "000001|12|<null>|E1|<null>|EST1|TP1|EC1|NAT-VENDA|21.0000|21.0000|<null>|1|1|1");
    EXPECT_EQ(Scalar("select concat_ws('|', numeroitem, produto_id, codigoproduto, nomeproduto, complementoproduto,"
                     " tributaria_unidademedida_id, comercial_unidademedida_id, quantidadecomercial,"
                     " quantidadetributaria, valorunitariocmv, valortotalcmv, valorunitariofinal,"
                     " valorunitariocomercial, valorunitariotributario, valortabelapreco, valortotal,"
                     " valortotalproduto, coalesce(vendedor_pessoa_id, '<null>'), coalesce(cfop_id, '<null>'))"
                     " from pedidoproduto"),
              "1|PR-XBUR|2001|X-Burguer|sem cebola, pão integral|UN|UN|2.0000|2.0000|4.2500|8.5000|10.5000|10.5000|"
              "10.5000|10.5000|21.0000|21.0000|<null>|<null>");
    EXPECT_EQ(Scalar("select concat_ws('|', f.documento, f.datarequisicao is not null) from filaimpressaodocumento f"
                     " inner join pedidoproduto pp on (pp.pedidoproduto_id = f.id)"),
              "requisicao|1");
    // Ids: 36 upper-case characters.
    const std::string id = Scalar("select pedido_id from pedido");
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id, Scalar("select upper(pedido_id) from pedido"));

    // The second item joins the order with the next item number and raises its totals.
    EXPECT_EQ(AddItem("{\"numeromesa\":\"12\",\"produto_id\":\"PR-COCA\",\"complemento\":\"\",\"quantidade\":3}"),
              kDone);
    EXPECT_EQ(Scalar("select count(*) from pedido"), "1");
    EXPECT_EQ(Scalar("select concat_ws('|', valortotal, valortotalprodutos) from pedido"), "40.5000|40.5000");
    EXPECT_EQ(Scalar("select group_concat(concat(numeroitem, ':', produto_id, ':', valortotal) order by numeroitem)"
                     " from pedidoproduto"),
              "1:PR-XBUR:21.0000,2:PR-COCA:19.5000");
    EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento where documento = 'requisicao'"), "2");
}

TEST_F(ItemsTest, OneItemForATab) {
    EXPECT_EQ(AddItem("{\"numeromesa\":\"\",\"numerocomanda\":\"7\",\"produto_id\":\"PR-COCA\",\"quantidade\":1}"),
              kDone);
    EXPECT_EQ(AddItem("{\"numerocomanda\":\"7\",\"produto_id\":\"PR-COCA\",\"quantidade\":1}"), kDone);
    EXPECT_EQ(Scalar("select concat_ws('|', count(*), max(numerocomanda), max(valortotal)) from pedido"),
              "1|7|13.0000");
    EXPECT_EQ(Scalar("select numerocomanda from pedido"), "7");
    EXPECT_NE(GetText("/zelto/restaurante/comandas").find("\"numerocomanda\":\"007\",\"flagmesafechada\":\"0\","
                                                          "\"statusmesa\":\"orange\""),
              std::string::npos);
}

TEST_F(ItemsTest, OneItemRefusals) {
    const std::string item = "{\"numeromesa\":\"5\",\"produto_id\":\"PR-XBUR\",\"quantidade\":1}";
    // Tokens and desktop sessions: refusals_test.cpp, across every write route.
    // An unknown product: nothing written.
    EXPECT_EQ(AddItem("{\"numeromesa\":\"5\",\"produto_id\":\"PR-NADA\",\"quantidade\":1}"),
              Refused("Produto n\\u00e3o encontrado"));
    EXPECT_EQ(Scalar("select count(*) from pedido"), "0");
    EXPECT_EQ(Scalar("select count(*) from sequencia"), "0");  // no order number drawn

    // A table closed for payment.
    InsertOrder("O-6", "000006", "6", "", "'1', null, '0', null", {});
    EXPECT_EQ(AddItem("{\"numeromesa\":\"6\",\"produto_id\":\"PR-XBUR\",\"quantidade\":1}"),
              Refused("Esta mesa j\\u00e1 est\\u00e1 fechada"));
    EXPECT_EQ(Scalar("select count(*) from pedidoproduto"), "0");
    EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento"), "0");
    // A body that is not JSON reaches the 500 page.
    EXPECT_EQ(Post("/zelto/restaurante/pedido", "TOK-ANA", "{mesa").status, 500);
}

TEST_F(ItemsTest, BatchNumbersItemsAfterTheHighest) {
    InsertOrder("O-9", "000009", "9", "", "'0', null, '0', null",
                {{"PR-COCA", "Coca", 1, 6.5}, {"PR-COCA", "Coca", 1, 6.5}, {"PR-COCA", "Coca", 1, 6.5},
                 {"PR-COCA", "Coca", 1, 6.5}});
    EXPECT_EQ(AddBatch("[{\"mesa\":\"9\",\"produtoId\":\"PR-XBUR\",\"complemento\":\"bem passado\",\"quantidade\":1.5},"
                       "{\"produtoId\":\"PR-COCA\",\"complemento\":\"\",\"quantidade\":2},"
                       "{\"produtoId\":\"PR-SUCO\",\"quantidade\":1}]"),
              kDone);
    EXPECT_EQ(Scalar("select group_concat(concat(numeroitem, ':', produto_id, ':', quantidadecomercial, ':', valortotal)"
                     " order by numeroitem) from pedidoproduto where numeroitem > 4"),
              "5:PR-XBUR:1.5000:15.7500,6:PR-COCA:2.0000:13.0000,7:PR-SUCO:1.0000:8.0000");
    EXPECT_EQ(Scalar("select concat_ws('|', valortotal, valortotalprodutos) from pedido"), "62.7500|62.7500");
    // The seller and the tax groups of the batch lines.
    EXPECT_EQ(Scalar("select concat_ws('|', vendedor_pessoa_id, csticms_id, cfop_id, grupotributarioproduto_id,"
                     " grupoprodutopiscofins_id, grupotributarioprodutoipi_id, valortotalcmv)"
                     " from pedidoproduto where numeroitem = 5"),
              "P-BRU|CST-00|CFOP-5102|GT1|6.3750");
    EXPECT_EQ(Scalar("select concat_ws('|', grupoprodutopiscofins_id, grupotributarioprodutoipi_id)"
                     " from pedidoproduto where numeroitem = 6"),
              "PIS-1|IPI-1");
    EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento where documento = 'requisicao'"), "3");
}

TEST_F(ItemsTest, BatchOnANewTable) {
    EXPECT_EQ(AddBatch("[{\"mesa\":\"30\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1},"
                       "{\"produtoId\":\"PR-COCA\",\"quantidade\":1},{\"produtoId\":\"PR-SUCO\",\"quantidade\":1}]"),
              kDone);
    EXPECT_EQ(Scalar("select concat_ws('|', numero, numeromesa, empresa_id, vendedor_pessoa_id, estoque_id,"
                     " tabelapreco_id, coalesce(estruturacusto_id, '<null>'), naturezaoperacao_id, flagtipooperacao,"
                     " flagmovimentaestoque, flagtaxaservico, valortotal) from pedido"),
              "000001|30|E2|P-BRU|EST2|TP1|<null>|NAT-VENDA|1|1|1|25.0000");
    EXPECT_EQ(Scalar("select group_concat(numeroitem order by numeroitem) from pedidoproduto"), "1,2,3");
}

TEST_F(ItemsTest, BatchPrintRequestsFollowTheSetting) {
    const std::string batch = "[{\"mesa\":\"40\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1},"
                              "{\"produtoId\":\"PR-COCA\",\"quantidade\":1},{\"produtoId\":\"PR-SUCO\",\"quantidade\":1}]";
    const struct {
        const char* setting;  // nullptr: no row
        const char* queued;
    } cases[] = {
        {"'1'", "expedicao:order"},
        {"'S'", "expedicao:order"},
        {"'0'", "requisicao:line,requisicao:line,requisicao:line"},
        {"''", "requisicao:line,requisicao:line,requisicao:line"},
        {"null", "requisicao:line,requisicao:line,requisicao:line"},
        {nullptr, "requisicao:line,requisicao:line,requisicao:line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "no row");
        Sql("delete from pedido; delete from pedidoproduto; delete from filaimpressaodocumento;"
            " delete from configuracao where nome = 'MOD_RESTAURANTE_REQUISICAO'");
        if (c.setting)
            Sql(std::string("insert into configuracao (configuracao_id, nome, valor) values ('CFG2',"
                            " 'MOD_RESTAURANTE_REQUISICAO', ") + c.setting + ")");
        EXPECT_EQ(AddBatch(batch), kDone);
        EXPECT_EQ(Scalar("select group_concat(concat(f.documento, ':', case when f.id = p.pedido_id then 'order'"
                         " when f.id = pp.pedidoproduto_id then 'line' end) order by pp.numeroitem)"
                         " from filaimpressaodocumento f left join pedido p on (p.pedido_id = f.id)"
                         " left join pedidoproduto pp on (pp.pedidoproduto_id = f.id)"),
                  c.queued);
    }
}

TEST_F(ItemsTest, BatchRefusals) {
    const std::string batch = "[{\"mesa\":\"5\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1}]";
    // Two open orders on one table.
    InsertOrder("O-5A", "000001", "5", "", "'0', null, '0', null", {});
    InsertOrder("O-5B", "000002", "5", "", "'0', null, '0', null", {});
    EXPECT_EQ(AddBatch(batch), Refused("Existe mais de 1 pedido aberto para esta mesa"));
    // Held by a desktop session (checked first).
    HoldInDesktopSession(*env, "pedido", "O-5A");
    EXPECT_EQ(AddBatch(batch), Refused("Este pedido est\\u00e1 aberto no terminal"));
    // Closed for payment.
    InsertOrder("O-6", "000003", "6", "", "'1', null, '0', null", {});
    EXPECT_EQ(AddBatch("[{\"mesa\":\"6\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1}]"),
              Refused("Esta mesa j\\u00e1 est\\u00e1 fechada"));
    // An unknown product anywhere in the batch: nothing written, no number drawn.
    EXPECT_EQ(AddBatch("[{\"mesa\":\"7\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1},"
                       "{\"produtoId\":\"PR-NADA\",\"quantidade\":1}]"),
              Refused("Produto n\\u00e3o encontrado"));
    EXPECT_EQ(Scalar("select count(*) from pedido where numeromesa = '7'"), "0");
    EXPECT_EQ(Scalar("select count(*) from pedidoproduto"), "0");
    EXPECT_EQ(Scalar("select count(*) from sequencia"), "0");
    // An empty array or a body that is no array: the 500 page, nothing written.
    EXPECT_EQ(Post("/zelto/restaurante/pedidos", "TOK-BRU", "[]").status, 500);
    EXPECT_EQ(Post("/zelto/restaurante/pedidos", "TOK-BRU", "{\"mesa\":\"8\"}").status, 500);
    EXPECT_EQ(Scalar("select count(*) from pedidoproduto"), "0");
}

// As the pre-sale app does, an item of no quantity or a negative one is
// refused: a line of -1 would lower the bill. Nothing is written or queued.
TEST_F(ItemsTest, QuantitiesOfNoneOrLessAreRefused) {
    InsertOrder("O-12", "000012", "12", "", "'0', null, '0', null", {{"PR-XBUR", "X-Burguer", 2, 10.5}});
    const struct {
        const char* path;
        std::string body;
    } cases[] = {
        {"pedido", "{\"numeromesa\":\"12\",\"produto_id\":\"PR-XBUR\",\"quantidade\":-1}"},
        {"pedido", "{\"numeromesa\":\"12\",\"produto_id\":\"PR-XBUR\",\"quantidade\":0}"},
        {"pedido", "{\"numeromesa\":\"12\",\"produto_id\":\"PR-XBUR\",\"quantidade\":0.9}"},  // no whole unit
        {"pedido", "{\"numeromesa\":\"12\",\"produto_id\":\"PR-XBUR\",\"quantidade\":\"-2\"}"},
        {"pedido", "{\"numeromesa\":\"12\",\"produto_id\":\"PR-XBUR\"}"},
        {"pedidos", "[{\"mesa\":\"12\",\"produtoId\":\"PR-XBUR\",\"quantidade\":-1}]"},
        {"pedidos", "[{\"mesa\":\"12\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1},"
                    "{\"produtoId\":\"PR-COCA\",\"quantidade\":0}]"},
        {"pedidos", "[{\"mesa\":\"12\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1},{\"produtoId\":\"PR-COCA\"}]"},
        {"pedidos", "[{\"mesa\":\"40\",\"produtoId\":\"PR-XBUR\",\"quantidade\":-0.5}]"},  // a new table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(PostText("/zelto/restaurante/" + std::string(c.path), "TOK-ANA", c.body),
                  Refused("Quantidade inv\\u00e1lida"));
    }
    EXPECT_EQ(Scalar("select group_concat(concat_ws('|', numeromesa, valortotal, valortotalprodutos)) from pedido"),
              "12|21.0000|21.0000");
    EXPECT_EQ(Scalar("select group_concat(concat(numeroitem, ':', quantidadecomercial, ':', valortotal))"
                     " from pedidoproduto"),
              "1:2.0000:21.0000");
    EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento"), "0");
    EXPECT_EQ(Scalar("select count(*) from sequencia"), "0");  // no order number drawn
}

// A batch is for the table (or tab) of its first item: an item that names
// another is refused, where it would have gone onto the first one's bill.
// Items that name none, or the same one, belong to the first's.
TEST_F(ItemsTest, BatchOfItemsForTwoTablesIsRefused) {
    const struct {
        std::string body;
        std::string reply;
    } cases[] = {
        {"[{\"mesa\":\"20\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1},"
         "{\"mesa\":\"21\",\"produtoId\":\"PR-COCA\",\"quantidade\":1}]",
         Refused("Os itens do pedido devem ser de uma s\\u00f3 mesa")},
        {"[{\"mesa\":\"20\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1},"
         "{\"mesa\":\"\",\"numerocomanda\":\"8\",\"produtoId\":\"PR-COCA\",\"quantidade\":1}]",
         Refused("Os itens do pedido devem ser de uma s\\u00f3 comanda")},
        {"[{\"mesa\":\"20\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1},"
         "{\"mesa\":\"21\\n\",\"produtoId\":\"PR-COCA\",\"quantidade\":1}]",
         Refused("N\\u00famero da mesa inv\\u00e1lido")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(AddBatch(c.body), c.reply);
    }
    EXPECT_EQ(Scalar("select count(*) from pedido"), "0");
    EXPECT_EQ(Scalar("select count(*) from pedidoproduto"), "0");
    EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento"), "0");

    EXPECT_EQ(AddBatch("[{\"mesa\":\"20\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1},"
                       "{\"mesa\":\" 20\",\"produtoId\":\"PR-COCA\",\"quantidade\":1},"
                       "{\"mesa\":\"\",\"produtoId\":\"PR-SUCO\",\"quantidade\":1}]"),
              kDone);
    EXPECT_EQ(Scalar("select group_concat(concat(o.numeromesa, ':', p.numeroitem, ':', p.produto_id)"
                     " order by p.numeroitem) from pedidoproduto p inner join pedido o on (o.pedido_id = p.pedido_id)"),
              "20:1:PR-XBUR,20:2:PR-COCA,20:3:PR-SUCO");
}

TEST_F(ItemsTest, BatchForATabFindsTheTabOrder) {
    const std::string batch = "[{\"mesa\":\"\",\"numerocomanda\":\"15\",\"produtoId\":\"PR-COCA\",\"quantidade\":1}]";
    EXPECT_EQ(AddBatch(batch), kDone);
    EXPECT_EQ(AddBatch(batch), kDone);
    EXPECT_EQ(AddBatch(batch), kDone);
    EXPECT_EQ(Scalar("select concat_ws('|', count(*), max(numerocomanda), max(valortotal)) from pedido"),
              "1|15|19.5000");
    EXPECT_EQ(Scalar("select group_concat(numeroitem order by numeroitem) from pedidoproduto"), "1,2,3");
}

TEST_F(ItemsTest, ConcurrentAddsToOneNewTableMakeOneOrder) {
    constexpr int kAdds = 20;
    std::vector<std::thread> threads;
    std::vector<std::string> replies(kAdds);
    for (int i = 0; i < kAdds; ++i)
        threads.emplace_back([i, &replies] {
            replies[i] = Post("/zelto/restaurante/pedido", "TOK-ANA",
                              "{\"numeromesa\":\"77\",\"produto_id\":\"PR-COCA\",\"quantidade\":1}")
                             .body;
        });
    for (auto& t : threads) t.join();
    for (const std::string& reply : replies) EXPECT_EQ(reply, kDone);
    EXPECT_EQ(Scalar("select count(*) from pedido"), "1");
    EXPECT_EQ(Scalar("select valortotal from pedido"), "130.0000");
    std::string expected;
    for (int i = 1; i <= kAdds; ++i) expected += (i > 1 ? "," : "") + std::to_string(i);
    EXPECT_EQ(Scalar("select group_concat(numeroitem order by numeroitem) from pedidoproduto"), expected);
    EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento"), "20");
}

// Refused adds and payments in flight beside accepted ones on the same
// order: only the accepted ones reach its rows and totals.
TEST_F(ItemsTest, RefusedWritesAmidAcceptedOnesAtOnce) {
    InsertOrder("O-50", "000050", "50", "", "'0', null, '0', null", {{"PR-XBUR", "X-Burguer", 1, 10.5}});
    const std::string item = "{\"numeromesa\":\"50\",\"produto_id\":\"PR-COCA\",\"quantidade\":";
    const std::string batch = "[{\"mesa\":\"50\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1}";
    const std::string payment = "{\"pedido_id\":\"O-50\",\"authorization_code\":\"A\",\"type\":\"PIX\"";
    const struct {
        const char* path;
        std::string body;
        std::string reply;  // empty: the payment's totals
    } kinds[] = {
        {"pedido", item + "1}", kDone},
        {"pedido", item + "-1}", Refused("Quantidade inv\\u00e1lida")},
        {"pedidos", batch + "]", kDone},
        {"pedidos", batch + ",{\"mesa\":\"51\",\"produtoId\":\"PR-COCA\",\"quantidade\":1}]",
         Refused("Os itens do pedido devem ser de uma s\\u00f3 mesa")},
        {"pagamento", payment + ",\"amount\":1}", ""},
        {"pagamento", payment + ",\"amount\":-30}", Refused("Valor inv\\u00e1lido")},
        {"pagamento", payment + "}", Refused("Valor inv\\u00e1lido")},
    };
    constexpr int kRounds = 4;
    std::vector<std::thread> threads;
    std::vector<std::string> replies(kRounds * std::size(kinds));
    for (int round = 0; round < kRounds; ++round)
        for (size_t k = 0; k < std::size(kinds); ++k)
            threads.emplace_back([&, k, slot = round * std::size(kinds) + k] {
                replies[slot] = Post("/zelto/restaurante/" + std::string(kinds[k].path), "TOK-ANA", kinds[k].body).body;
            });
    for (auto& t : threads) t.join();
    for (size_t slot = 0; slot < replies.size(); ++slot) {
        const auto& kind = kinds[slot % std::size(kinds)];
        SCOPED_TRACE(kind.body);
        if (kind.reply.empty()) EXPECT_NE(replies[slot].find("\"totais\""), std::string::npos) << replies[slot];
        else EXPECT_EQ(replies[slot], kind.reply);
    }
    // 10.50 seeded, four items of 6.50 and four batches of 10.50.
    EXPECT_EQ(Scalar("select group_concat(concat_ws('|', numeromesa, valortotal, valortotalprodutos)) from pedido"),
              "50|78.5000|78.5000");
    EXPECT_EQ(Scalar("select concat_ws('|', count(*), sum(valortotal), count(distinct numeroitem), min(numeroitem),"
                     " max(numeroitem), min(quantidadecomercial)) from pedidoproduto"),
              "9|78.5000|9|1|9|1.0000");
    EXPECT_EQ(Scalar("select concat_ws('|', count(*), sum(valor), min(valor)) from pedidopagamento"), "4|4.0000|1.0000");
    EXPECT_EQ(Scalar("select concat_ws('|', count(*), sum(valor)) from prevendapagamento"), "4|4.0000");
}

TEST_F(ItemsTest, ConcurrentNewTablesGetTheirOwnNumbers) {
    constexpr int kTables = 12;
    std::vector<std::thread> threads;
    std::vector<std::string> replies(kTables);
    for (int i = 0; i < kTables; ++i)
        threads.emplace_back([i, &replies] {
            replies[i] = Post("/zelto/restaurante/pedidos", "TOK-BRU",
                              "[{\"mesa\":\"" + std::to_string(100 + i) +
                                  "\",\"produtoId\":\"PR-COCA\",\"quantidade\":1}]")
                             .body;
        });
    for (auto& t : threads) t.join();
    for (const std::string& reply : replies) EXPECT_EQ(reply, kDone);
    EXPECT_EQ(Scalar("select count(*) from pedido"), std::to_string(kTables));
    EXPECT_EQ(Scalar("select count(distinct numero) from pedido"), std::to_string(kTables));
    EXPECT_EQ(Scalar("select max(numero) from pedido"), "0000" + std::to_string(kTables));
}

}  // namespace
}  // namespace zelto::test
