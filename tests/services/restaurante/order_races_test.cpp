// Every writer of one order at once: adds by table and by tab, batches,
// payments and the close. Whatever the interleaving, a table ends with one
// open order, item numbers 1..N, a header whose total is the sum of its lines
// (plus the service fee once closed), and a close that stays closed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/services/restaurante/waiter_test_support.h"

namespace zelto::test {
namespace {

constexpr const char* kDone = "{\"success\":true,\"message\":\"A\\u00e7\\u00e3o efetuada com sucesso\"}";
constexpr const char* kClosed = "{\"success\":false,\"message\":\"Esta mesa j\\u00e1 est\\u00e1 fechada\"}";

struct Call {
    const char* path;
    const char* token;
    std::string body;  // "{pedido_id}" is replaced by the seeded order's id
};

Call Item(const std::string& mesa, const std::string& comanda, const char* produto = "PR-COCA") {
    return {"/zelto/restaurante/pedido", "TOK-ANA",
            "{\"numeromesa\":\"" + mesa + "\",\"numerocomanda\":\"" + comanda + "\",\"produto_id\":\"" + produto +
                "\",\"quantidade\":1}"};
}
Call Batch(const std::string& mesa) {
    return {"/zelto/restaurante/pedidos", "TOK-ANA",
            "[{\"mesa\":\"" + mesa + "\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1},"
            "{\"produtoId\":\"PR-SUCO\",\"quantidade\":2}]"};
}
Call Close(const std::string& mesa) {
    return {"/zelto/restaurante/fecharmesa", "TOK-ANA", "{\"numeromesa\":\"" + mesa + "\"}"};
}
Call Payment() {
    return {"/zelto/restaurante/pagamento", "TOK-ANA",
            "{\"pedido_id\":\"{pedido_id}\",\"authorization_code\":\"A1\",\"type\":\"PIX\",\"amount\":1}"};
}

struct RaceCase {
    const char* name;
    const char* mesa;        // the table whose order is checked
    std::vector<Call> seed;  // run one by one before the race
    std::vector<Call> race;  // run all at once
    bool closes;
};

std::vector<Call> Times(int n, const Call& call) { return std::vector<Call>(n, call); }
std::vector<Call> Mixed(std::initializer_list<std::vector<Call>> groups) {
    // Interleaved, so that every kind of writer is in flight at once.
    std::vector<Call> out;
    for (size_t i = 0;; ++i) {
        bool any = false;
        for (const auto& g : groups)
            if (i < g.size()) {
                out.push_back(g[i]);
                any = true;
            }
        if (!any) return out;
    }
}

class OrderRacesTest : public WaiterTest {};

TEST_F(OrderRacesTest, OneOrderWhateverTheInterleaving) {
    const RaceCase cases[] = {
        {"a number and the same number with a trailing blank", "40", {},
         Mixed({Times(15, Item("40", "")), Times(15, Item("40 ", "")), Times(8, Batch("40 "))}), false},
        {"a tab's adds against its table's batches", "41", {Item("41", "7")},
         Mixed({Times(30, Item("41", "7")), Times(30, Batch("41"))}), false},
        {"adds by table and by tab, batches and payments against the close", "42", {Item("42", "7")},
         Mixed({Times(20, Item("42", "7")), Times(15, Item("42", "")), Times(10, Batch("42")), Times(6, Payment()),
                {Close("42"), Close("42"), Close("42")}}), true},
    };
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const Call& call : c.seed) ASSERT_EQ(PostText(call.path, call.token, call.body), kDone);
        const std::string seeded = Scalar("select coalesce(max(pedido_id), '') from pedido");

        std::vector<std::string> replies(c.race.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < c.race.size(); ++i)
            threads.emplace_back([&, i] {
                std::string body = c.race[i].body;
                if (auto at = body.find("{pedido_id}"); at != std::string::npos) body.replace(at, 11, seeded);
                replies[i] = Post(c.race[i].path, c.race[i].token, body).body;
            });
        for (auto& t : threads) t.join();

        EXPECT_EQ(Scalar("select concat_ws('|', count(*), max(numeromesa)) from pedido"), "1|" + std::string(c.mesa));
        // Item numbers 1..N, none repeated.
        EXPECT_EQ(Scalar("select concat(count(*), '/', count(distinct numeroitem), '/', min(numeroitem), '/',"
                         " max(numeroitem)) from pedidoproduto"),
                  [&] {
                      const std::string n = Scalar("select count(*) from pedidoproduto");
                      return n + "/" + n + "/1/" + n;
                  }());
        // The header's totals are those of its lines.
        EXPECT_EQ(Scalar("select p.valortotalprodutos = (select sum(valortotal) from pedidoproduto) and"
                         " p.valortotal = p.valortotalprodutos + coalesce(p.valoroutrasdespesas, 0) from pedido p"),
                  "1");
        int closes_done = 0;
        for (size_t i = 0; i < c.race.size(); ++i) {
            const std::string path = c.race[i].path;
            if (path.ends_with("/pagamento")) {
                EXPECT_NE(replies[i].find("\"totais\""), std::string::npos) << replies[i];
            } else if (path.ends_with("/fecharmesa")) {
                // One close wins; the others find the table closed.
                if (replies[i].find("\"success\":true") != std::string::npos) {
                    ++closes_done;
                } else {
                    EXPECT_EQ(replies[i], kClosed);
                }
            } else if (c.closes) {
                EXPECT_TRUE(replies[i] == kDone || replies[i] == kClosed) << replies[i];
            } else {
                EXPECT_EQ(replies[i], kDone);
            }
        }
        if (c.closes) {
            EXPECT_EQ(closes_done, 1);
            // Closed stays closed, with its fee (10 % of the products) and a
            // pre-sale copy that matches the order.
            EXPECT_EQ(Scalar("select concat_ws('|', flagmesafechada,"
                             " valoroutrasdespesas = round(valortotalprodutos * 0.10, 2)) from pedido"),
                      "1|1");
            EXPECT_EQ(Scalar("select concat_ws('|', v.valortotal = p.valortotal, v.valorsubtotal = p.valortotalprodutos,"
                             " v.valoracrescimo = p.valoroutrasdespesas) from prevenda v inner join pedido p on"
                             " (p.pedido_id = v.prevenda_id)"),
                      "1|1|1");
            EXPECT_EQ(Scalar("select (select sum(valortotal) from prevendaproduto) ="
                             " (select sum(valortotal) from pedidoproduto)"),
                      "1");
            EXPECT_EQ(Scalar("select count(*) from pedidopagamento"), "6");
            EXPECT_EQ(Scalar("select count(*) from prevendapagamento"), "6");
        }
    }
}

}  // namespace
}  // namespace zelto::test
