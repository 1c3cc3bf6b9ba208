// Stock occurrences posted from the employee app through real HTTP: what is
// stored for each kind, the numbered lines, and the posts that write nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/jobs/jobs_test_support.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

// The person every test expects on a stored occurrence while Config.ini names none; the pessoa_id
// a post carries is not what gets stored.
constexpr const char* kDefaultPerson = "27692DC4-8C34-451D-BD7D-CF38B8488FCB";

// The envelope the app posts: the occurrence and its lines.
std::string Envelope(const json& header, const json& lines) {
    json data = {{"data", {{"ocorrenciaproduto", header}, {"ocorrenciaprodutoitem", lines}}}};
    return data.dump();
}

// The first line's numero_item 7 and the third line's id are ignored: lines come back numbered 1
// to 3 in posted order, each with a 36-character id of its own. 2.5 checks that a fractional
// quantity is accepted.
json ThreeLines() {
    return json::array({{{"produto_id", "PR-XBUR"}, {"quantidade", 1}, {"numero_item", 7}},
                        {{"produto_id", "PR-COCA"}, {"quantidade", 2.5}},
                        {{"produto_id", "PR-SUCO"}, {"quantidade", 3}, {"ocorrenciaprodutoitem_id", "JN-ITEM"}}});
}

class JobsOccurrencesTest : public JobsTest {
protected:
    void TearDown() override {
        // Lines go first, found through their header, since once the headers are gone the join
        // cannot reach them. The U-BRU condition also catches occurrences stored under an id the
        // server made up, which have no JN- prefix.
        Sql("delete i from ocorrenciaprodutoitem i inner join ocorrenciaproduto o"
            " on (o.ocorrenciaproduto_id = i.ocorrenciaproduto_id)"
            " where o.ocorrenciaproduto_id like 'JN-%' or o.usuario_id = 'U-BRU'");
        Sql("delete from ocorrenciaproduto where ocorrenciaproduto_id like 'JN-%' or usuario_id = 'U-BRU'");
    }

    static HttpAnswer PostOccurrence(const std::string& data, const std::string& token = "TOK-BRU") {
        // Both fields are URL-encoded because the JSON envelope holds quotes, braces and
        // characters such as & that would break the form body.
        return Post("/zelto/jobs/ocorrenciaproduto/incluir", "Content-Type: application/x-www-form-urlencoded\r\n",
                    "token=" + UrlEncoded(token) + "&data=" + UrlEncoded(data));
    }

    static std::string Message(const HttpAnswer& answer) {
        const json reply = json::parse(answer.body);
        // A reply without a message gives an empty tail, so a bare success reads "1 " with its
        // trailing space.
        return reply["success"].dump() + " " + reply.value("message", std::string());
    }

    // The stored header and its lines' products in line-number order.
    static std::string Stored(const std::string& id) {
        // concat_ws skips NULLs, so an absent flag, company or creation date drops its field and
        // separator; that is why the expected strings differ in field count. The last field is 1
        // when the row was created today.
        return Scalar("select concat_ws('|', nome, flagfinalidade, pessoa_id, usuario_id, empresa_id,"
                      " date(datacadastro) = curdate()) from ocorrenciaproduto where ocorrenciaproduto_id = '" +
                      id + "'");
    }
    static std::string StoredLines(const std::string& id) {
        // Rows are joined in numero_item order, so "1:PR-XBUR 2:PR-COCA 3:PR-SUCO" also proves the
        // numbering followed the posted order.
        return Scalar("select group_concat(concat(numero_item, ':', produto_id) order by numero_item separator ' ')"
                      " from ocorrenciaprodutoitem where ocorrenciaproduto_id = '" + id + "'");
    }
    static std::string Count(const std::string& table) { return Scalar("select count(*) from " + table); }
};

// Kinds 0 to 5 and 20 get a fixed name whatever name the app sent, the number 4 counts as the text
// "4", and any other kind, or none, keeps the posted name.
TEST_F(JobsOccurrencesTest, EachKindIsStoredUnderItsNameWithNumberedLines) {
    const struct {
        json kind;
        const char* name;  // the stored name
    } cases[] = {
        {"0", "Bônus de recebimento"},
        {"1", "Devolução de vendas"},
        {"2", "Pedido de mercadoria"},
        {"3", "Retirada de mercadoria RMA"},
        {"4", "Contagem de estoque"},
        {4, "Contagem de estoque"},  // posted as a number
        {"5", "Transferência"},
        {"20", "Romaneio de Entrega"},
        {"7", "Nome do app"},  // other kinds keep the posted name
        {nullptr, "Nome do app"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "JN-OC-" + std::to_string(++n);
        SCOPED_TRACE(id + " " + c.kind.dump());
        // The header names Ana as person and user, but the stored row carries the token's user
        // U-BRU and kDefaultPerson; only the company E1 is kept as sent.
        const json header = {{"ocorrenciaproduto_id", id}, {"flagfinalidade", c.kind}, {"nome", "Nome do app"},
                             {"empresa_id", "E1"}, {"pessoa_id", "P-ANA"}, {"usuario_id", "U-ANA"}};
        const HttpAnswer answer = PostOccurrence(Envelope(header, ThreeLines()));
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "{\"success\":1}");
        // A null kind stores no flag, which concat_ws drops, so that case reads "Nome do
        // app|<person>|U-BRU|E1|1" with no empty field; the number 4 reads back as "4".
        const std::string kind = c.kind.is_null() ? "" : (c.kind.is_string() ? c.kind.get<std::string>() : "4");
        EXPECT_EQ(Stored(id), std::string(c.name) + "|" + kind + (kind.empty() ? "" : "|") + kDefaultPerson +
                                  "|U-BRU|E1|1");
        EXPECT_EQ(StoredLines(id), "1:PR-XBUR 2:PR-COCA 3:PR-SUCO");
    }
    // Every line got an id of its own.
    EXPECT_EQ(Scalar("select count(distinct ocorrenciaprodutoitem_id) from ocorrenciaprodutoitem"
                     " where ocorrenciaproduto_id like 'JN-OC-%' and length(ocorrenciaprodutoitem_id) = 36"),
              std::to_string(3 * n));
}

TEST_F(JobsOccurrencesTest, AClientRowStateNeverTouchesAStoredOccurrence) {
    Sql("insert into ocorrenciaproduto (ocorrenciaproduto_id, nome, flagfinalidade, usuario_id) values"
        " ('JN-EXISTE', 'Original', '4', 'U-ANA')");
    Sql("insert into ocorrenciaprodutoitem (ocorrenciaprodutoitem_id, ocorrenciaproduto_id, produto_id, numero_item)"
        " values ('JN-EXISTE-1', 'JN-EXISTE', 'PR-GUAR', 1)");
    for (const char* flag : {"D", "E", "I", "N"}) {
        SCOPED_TRACE(flag);
        const json header = {{"myflagoperacao", flag}, {"ocorrenciaproduto_id", "JN-EXISTE"}, {"flagfinalidade", "1"}};
        json lines = ThreeLines();
        for (json& line : lines) line["myflagoperacao"] = flag;
        EXPECT_EQ(Message(PostOccurrence(Envelope(header, lines))), "0 Ocorrência já registrada");
        // The inserted row has only name, flag and user set, so concat_ws prints three fields; it
        // must read the same after every flag.
        EXPECT_EQ(Stored("JN-EXISTE"), "Original|4|U-ANA");
        EXPECT_EQ(StoredLines("JN-EXISTE"), "1:PR-GUAR");
    }
    // On a new id the same flags still insert.
    const json header = {{"myflagoperacao", "D"}, {"ocorrenciaproduto_id", "JN-NOVA"}, {"flagfinalidade", "1"}};
    EXPECT_EQ(PostOccurrence(Envelope(header, ThreeLines())).body, "{\"success\":1}");
    EXPECT_EQ(StoredLines("JN-NOVA"), "1:PR-XBUR 2:PR-COCA 3:PR-SUCO");
}

TEST_F(JobsOccurrencesTest, AnOccurrenceWithoutIdGetsANewOne) {
    const json header = {{"flagfinalidade", "2"}, {"obs", "JN-sem-id"}};
    ASSERT_EQ(PostOccurrence(Envelope(header, ThreeLines())).body, "{\"success\":1}");
    const std::string id = Scalar("select ocorrenciaproduto_id from ocorrenciaproduto where obs = 'JN-sem-id'");
    // The row is found through its obs text because its generated id is not known in advance; with
    // no company in the header, no company field appears.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(Stored(id), std::string("Pedido de mercadoria|2|") + kDefaultPerson + "|U-BRU|1");
    EXPECT_EQ(StoredLines(id), "1:PR-XBUR 2:PR-COCA 3:PR-SUCO");
}

// A product id wider than its column is refused, never cut into another product's id.
TEST_F(JobsOccurrencesTest, AKeyPastItsColumnIsRefused) {
    const std::string occurrences = Count("ocorrenciaproduto"), lines = Count("ocorrenciaprodutoitem");
    const json header = {{"ocorrenciaproduto_id", "JN-LARGA"}, {"flagfinalidade", "2"}};
    // 7 + 33 = 40 characters against a 36-character column, and the refusal reports both numbers.
    const json wide = json::array({{{"produto_id", "PR-XBUR" + std::string(33, 'X')}, {"quantidade", 1}}});
    const HttpAnswer refused = PostOccurrence(Envelope(header, wide));
    EXPECT_EQ(refused.status, 500);
    EXPECT_NE(refused.body.find("\"produto_id\" tem 40 caracteres; a coluna guarda 36"), std::string::npos)
        << refused.body;
    EXPECT_EQ(Count("ocorrenciaproduto"), occurrences);
    EXPECT_EQ(Count("ocorrenciaprodutoitem"), lines);
}

// A count its column cannot hold is refused, never stored as the column's
// largest value 99999999999.9999; the header is not stored either.
TEST_F(JobsOccurrencesTest, ACountPastItsColumnIsRefused) {
    const std::string occurrences = Count("ocorrenciaproduto"), lines = Count("ocorrenciaprodutoitem");
    const json header = {{"ocorrenciaproduto_id", "JN-GRANDE"}, {"flagfinalidade", "4"}};
    // Each value is past decimal(15,4), whose widest value has 11 whole digits: 250000000000 and
    // 100000000000 have 12, and -1e12 is past the negative end. The valid first line shows a later
    // refusal also drops the lines before it.
    for (const json& quantidade : {json(250000000000LL), json(100000000000.0), json("250000000000"), json(-1e12)}) {
        SCOPED_TRACE(quantidade.dump());
        const json wide = json::array({{{"produto_id", "PR-XBUR"}, {"quantidade", 1}},
                                       {{"produto_id", "PR-COCA"}, {"quantidade", quantidade}}});
        const HttpAnswer refused = PostOccurrence(Envelope(header, wide));
        EXPECT_EQ(refused.status, 500);
        EXPECT_NE(refused.body.find("\"quantidade\" vale "), std::string::npos) << refused.body;
        // The 500 page is in the code page of the store: the message's ASCII part.
        EXPECT_NE(refused.body.find("; a coluna decimal(15,4) n"), std::string::npos) << refused.body;
        EXPECT_EQ(Count("ocorrenciaproduto"), occurrences);
        EXPECT_EQ(Count("ocorrenciaprodutoitem"), lines);
    }
    // At the column's end it is stored as sent.
    const json full = json::array({{{"produto_id", "PR-XBUR"}, {"quantidade", 99999999999.9999}}});
    EXPECT_EQ(Message(PostOccurrence(Envelope(header, full))), "1 ");
    EXPECT_EQ(Scalar("select quantidade from ocorrenciaprodutoitem where ocorrenciaproduto_id = 'JN-GRANDE'"),
              "99999999999.9999");
}

TEST_F(JobsOccurrencesTest, APostThatWouldWriteNothingSaysSo) {
    const std::string occurrences = Count("ocorrenciaproduto"), lines = Count("ocorrenciaprodutoitem");
    const json header = {{"ocorrenciaproduto_id", "JN-VAZIA"}, {"flagfinalidade", "4"}};
    // An empty lines array, an array whose only line is an empty object, and an envelope without
    // the lines key all count as having no items.
    for (const std::string& data : {Envelope(header, json::array()), Envelope(header, json::array({json::object()})),
                                    json({{"data", {{"ocorrenciaproduto", header}}}}).dump()}) {
        SCOPED_TRACE(data);
        EXPECT_EQ(Message(PostOccurrence(data)), "0 Ocorrência sem itens");
    }
    EXPECT_EQ(Count("ocorrenciaproduto"), occurrences);
    EXPECT_EQ(Count("ocorrenciaprodutoitem"), lines);
}

TEST_F(JobsOccurrencesTest, ARefusedTokenWritesNothing) {
    const std::string occurrences = Count("ocorrenciaproduto");
    for (const char* token : {"", "TOK-NENHUM", "TOK-SEMUSUARIO", "TOK-DEL"}) {
        SCOPED_TRACE(token);
        const json header = {{"ocorrenciaproduto_id", "JN-TOKEN"}, {"flagfinalidade", "4"}};
        // A refused token gets success 0 with no message, unlike the notification routes'
        // plain-text answer; only the header count is checked.
        EXPECT_EQ(PostOccurrence(Envelope(header, ThreeLines()), token).body, "{\"success\":0}");
    }
    EXPECT_EQ(Count("ocorrenciaproduto"), occurrences);
}

TEST_F(JobsOccurrencesTest, ThePersonIsAConfigIniSetting) {
    std::stringstream original;
    // Read in binary so the file's bytes and line endings are kept when the [JOBS] section, with
    // CRLF endings, is appended.
    original << std::ifstream(Folder() + "Config.ini", std::ios::binary).rdbuf();
    env->WriteConfig(original.str() + "\r\n[JOBS]\r\nPESSOAOCORRENCIA=P-BRU\r\n");
    const json header = {{"ocorrenciaproduto_id", "JN-CONFIG"}, {"flagfinalidade", "5"}};
    const HttpAnswer answer = PostOccurrence(Envelope(header, ThreeLines()));
    // Restored before any assertion so a failed expectation cannot leave P-BRU for later tests;
    // the stored P-BRU shows the setting took effect on the next post.
    env->RestoreConfig();
    EXPECT_EQ(answer.body, "{\"success\":1}");
    EXPECT_EQ(Stored("JN-CONFIG"), "Transferência|5|P-BRU|U-BRU|1");
}

TEST_F(JobsOccurrencesTest, TheSameOccurrencePostedAtOnceIsStoredOnce) {
    const json header = {{"ocorrenciaproduto_id", "JN-CORRIDA"}, {"flagfinalidade", "4"}};
    const std::string data = Envelope(header, ThreeLines());
    constexpr int kPosts = 8;
    std::vector<std::string> answers(kPosts);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPosts; ++i) threads.emplace_back([&, i] { answers[i] = PostOccurrence(data).body; });
    for (std::thread& t : threads) t.join();
    std::multiset<std::string> kinds(answers.begin(), answers.end());
    EXPECT_EQ(kinds.count("{\"success\":1}"), 1u);
    EXPECT_EQ(kinds.count("{\"success\":0,\"message\":\"Ocorr\\u00eancia j\\u00e1 registrada\"}"), kPosts - 1u);
    EXPECT_EQ(StoredLines("JN-CORRIDA"), "1:PR-XBUR 2:PR-COCA 3:PR-SUCO");
}

TEST_F(JobsOccurrencesTest, ALargeCountIsStoredWholeOrNotAtAll) {
    // Enough lines for several insert statements; the database refuses one
    // near the end, after the first statements went through.
    constexpr int kLines = 12000;
    constexpr int kRefused = 11990;
    json lines = json::array();
    for (int i = 1; i <= kLines; ++i)
        lines.push_back({{"produto_id", i == kRefused ? std::string("PR-FALHA") : "PR-" + std::to_string(i)},
                         {"quantidade", i % 7}, {"obsitem", std::string(150, static_cast<char>('a' + i % 26))}});
    const json header = {{"ocorrenciaproduto_id", "JN-GRANDE"}, {"flagfinalidade", "4"}};
    const std::string data = Envelope(header, lines);
    Sql("CREATE TRIGGER jn_recusa BEFORE INSERT ON ocorrenciaprodutoitem FOR EACH ROW"
        " IF NEW.produto_id = 'PR-FALHA' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'linha recusada'; END IF");
    const HttpAnswer refused = PostOccurrence(data);
    // Dropped straight after the refused post, before any assertion, so the second post of the
    // same data can succeed.
    Sql("DROP TRIGGER jn_recusa");
    EXPECT_EQ(refused.status, 500);
    // Neither the header nor any line inserted before the refusal remains: the whole post was
    // undone.
    EXPECT_EQ(Scalar("select count(*) from ocorrenciaproduto where ocorrenciaproduto_id = 'JN-GRANDE'"), "0");
    EXPECT_EQ(Scalar("select count(*) from ocorrenciaprodutoitem where ocorrenciaproduto_id = 'JN-GRANDE'"), "0");

    EXPECT_EQ(PostOccurrence(data).body, "{\"success\":1}");
    // 12000 lines of 150 characters give 1800000 in total obsitem length.
    EXPECT_EQ(Scalar("select concat_ws('|', count(*), count(distinct ocorrenciaprodutoitem_id), min(numero_item),"
                     " max(numero_item), sum(length(obsitem))) from ocorrenciaprodutoitem"
                     " where ocorrenciaproduto_id = 'JN-GRANDE'"),
              "12000|12000|1|12000|1800000");
    EXPECT_EQ(Scalar("select produto_id from ocorrenciaprodutoitem where ocorrenciaproduto_id = 'JN-GRANDE'"
                     " and numero_item = " + std::to_string(kRefused)),
              "PR-FALHA");  // numbered in the order posted
    // Every line keeps its own values and the number of its place in the
    // post, whatever order the lines reach the server in.
    EXPECT_EQ(Scalar("select concat_ws('|', sum(produto_id <> concat('PR-', numero_item)),"
                     " sum(obsitem <> repeat(char(97 + numero_item % 26), 150)),"
                     " sum(quantidade <> numero_item % 7)) from ocorrenciaprodutoitem"
                     " where ocorrenciaproduto_id = 'JN-GRANDE'"),
              "1|0|0");
}

TEST_F(JobsOccurrencesTest, TwoLargeCountsPostedAtOnceAreBothStoredWhole) {
    // Each in several batches, their lines going to the server in the order
    // of their ids, side by side in the same tables.
    constexpr int kLines = 6000;
    std::string data[2];
    for (int post = 0; post < 2; ++post) {
        json lines = json::array();
        for (int i = 1; i <= kLines; ++i)
            lines.push_back({{"produto_id", "PR-" + std::to_string(i)}, {"quantidade", post},
                             {"obsitem", std::string(150, 'x')}});
        data[post] = Envelope({{"ocorrenciaproduto_id", "JN-PAR" + std::to_string(post)}, {"flagfinalidade", "4"}},
                              lines);
    }
    std::string answers[2];
    // The second post runs on another thread while this one sends the first, so both are in flight
    // at once.
    std::thread other([&] { answers[1] = PostOccurrence(data[1]).body; });
    answers[0] = PostOccurrence(data[0]).body;
    other.join();
    for (int post = 0; post < 2; ++post) {
        const std::string id = "JN-PAR" + std::to_string(post);
        EXPECT_EQ(answers[post], "{\"success\":1}");
        EXPECT_EQ(Scalar("select concat_ws('|', count(*), count(distinct numero_item), sum(quantidade = " +
                         std::to_string(post) + "), sum(produto_id <> concat('PR-', numero_item)))"
                         " from ocorrenciaprodutoitem where ocorrenciaproduto_id = '" + id + "'"),
                  "6000|6000|6000|0");
    }
}

TEST_F(JobsOccurrencesTest, TextThatIsNotAnEnvelopeFails) {
    // Text that does not parse as JSON ends in status 500 rather than a success 0 reply.
    EXPECT_EQ(PostOccurrence("{nada").status, 500);
}

}  // namespace
}  // namespace zelto::test
