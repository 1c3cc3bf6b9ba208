// The pre-sale app's reads through real HTTP: whose pre-sales a token lists,
// one pre-sale with its items, the product and service search, the price
// tables and the customer lookup.
#include <algorithm>
#include <string>
#include <vector>

#include "data/dataset/sql_literals.h"
#include "data/json/envelope.h"
#include "data/json/json_reader.h"
#include "data/session/connection.h"
#include "data/session/query.h"
#include "services/endpoint_kit/person_columns.h"
#include "tests/services/prevenda/prevenda_test_support.h"
#include "tests/services/support/session_token_rows.h"

namespace zelto::test {
namespace {

// The reply of a read that finds no rows; "success" is the number 0 here, not a boolean.
constexpr const char* kNothing = "{\"success\":0,\"message\":\"Nenhum dado encontrado\"}";

// Every row SetUp adds has an id starting "RD-", so TearDown can remove them by that prefix and
// the cases can filter out rows other suites leave behind.
class PreSaleReadsTest : public PreSaleTest {
protected:
    // The rows cover each branch the reads take: RD-P3 is deleted, so lookups must skip it. Access
    // to every user's pre-sales is granted three ways: to RD-U-PERM directly, to RD-U-PERF through
    // its profile id RD-PERFIL, and to RD-U-PRIV by its privileged flag. U-OBR has a permission
    // row whose flag is '0'. RD-PV3, RD-PV4 and RD-PV5 are processed, cancelled and deleted.
    // RD-PV2 is closed and in company E2. RD-PV7 belongs to the deleted user U-DEL.
    void SetUp() override {
        Sql(R"SQL(
insert into pessoa (pessoa_id, codigo, nome, flagtipopessoa, cpf, cnpj, telefonecontato, uf, flagcliente,
                    flagexcluido) values
 ('RD-P1', 'RD0001', 'Carla Cliente', 'F', '12345678909', null, '11955550001', 'São Paulo', '1', '0'),
 ('RD-P2', 'RD0002', 'Empresa Cliente', 'J', null, '11222333000181', '1133334444', null, '1', null),
 ('RD-P3', 'RD0003', 'Pessoa Excluída', 'F', '98765432100', null, '11955550003', null, '1', '1'),
 ('RD-VEND', 'RD0004', 'Vera Vendedora', 'F', null, null, null, null, null, '0');
insert into animal (animal_id, codigo, nome, pessoa_id) values ('RD-A1', 'RD-A01', 'Rex', 'RD-P1');
insert into usuario (usuario_id, pessoa_id, empresa_id, perfil_id, nome, login, flagprivilegiado, flagexcluido) values
 ('RD-U-PERM', 'P-BRU', 'E1', null, 'Paula', 'rdpaula', '0', '0'),
 ('RD-U-PERF', 'P-BRU', 'E1', 'RD-PERFIL', 'Pietra', 'rdpietra', null, '0'),
 ('RD-U-PRIV', 'P-BRU', 'E1', null, 'Pedro', 'rdpedro', '1', '0');
insert into permissao (permissao_id, usuario_id, modulo, compname, ukey, formname, flag) values
 ('RD-PERM-1', 'RD-U-PERM', 'kestrova2', 'actAcessarPedidosUsuarios', 'PV.actAcessarPedidosUsuarios', '4002', '1'),
 ('RD-PERM-2', 'RD-PERFIL', 'kestrova2', 'actAcessarPedidosUsuarios', 'PV.actAcessarPedidosUsuarios', '4002', '1'),
 ('RD-PERM-3', 'U-OBR', 'kestrova2', 'actAcessarPedidosUsuarios', 'PV.actAcessarPedidosUsuarios', '4002', '0');
insert into prevenda (prevenda_id, numero, datahora, empresa_id, pessoa_id, usuario_id, nomepessoa, cpf, cnpj,
                      telefone, valortotal, flagpermitefaturar, flagprocessado, flagcancelado, flagexcluido) values
 ('RD-PV1', 'RD0001', '2025-03-10 09:00:00', 'E1', 'RD-P1', 'U-ANA', null, null, null, null, 28.5, null, null, null, '0'),
 ('RD-PV2', 'RD0002', '2025-03-10 08:00:00', 'E2', 'RD-P1', 'U-BRU', 'Balcão', '11122233344', null, '11900001111',
  10, '1', '0', '0', '0'),
 ('RD-PV3', 'RD0003', '2025-03-10 07:00:00', 'E1', null, 'U-ANA', null, null, null, null, 5, null, '1', null, '0'),
 ('RD-PV4', 'RD0004', '2025-03-10 07:00:00', 'E1', null, 'U-ANA', null, null, null, null, 5, null, null, '1', '0'),
 ('RD-PV5', 'RD0005', '2025-03-10 07:00:00', 'E1', null, 'U-ANA', null, null, null, null, 5, null, null, null, '1'),
 ('RD-PV6', 'RD0006', '2025-03-10 08:30:00', 'E1', 'RD-P1', 'U-OBR', null, null, '11222333000181', null, 0, null,
  null, null, null),
 ('RD-PV7', 'RD0007', '2025-03-10 10:00:00', 'E1', null, 'U-DEL', 'Cliente do Antigo', null, null, null, 0, null,
  null, null, '0');
insert into prevendaproduto (prevendaproduto_id, prevenda_id, produto_id, numeroitem, quantidade, valorunitario,
                             valortotal, vendedor_pessoa_id, animal_id, flagcancelado) values
 ('RD-I1', 'RD-PV1', 'PR-COCA', 1, 2, 6.5, 13, 'RD-VEND', 'RD-A1', '0'),
 ('RD-I2', 'RD-PV1', 'PR-XBUR', 2, 1.5, 10.5, 15.75, null, null, '1'),
 ('RD-I3', 'RD-PV3', 'PR-COCA', 1, 1, 5, 5, null, null, '0');
insert into produtoresumo (produtoresumo_id, produto_id, codigo, codigoean, nome, precotabela, unidade) values
 ('RD-R1', 'PR-COCA', 'COLA', null, 'Refrigerante', 6.5, 'UN'),
 ('RD-R2', null, '5005', '7890000000017', 'Suco', null, null),
 ('RD-R3', null, '5006', null, 'Cola Zero', 7, 'UN');
insert into tabelapreco (tabelapreco_id, codigo, nome, flagexcluido) values
 ('RD-TP1', 'Z1', 'Promoção', null), ('RD-TP2', '00', 'Balcão', '0'), ('RD-TP3', '04', 'Velha', '1')
)SQL");
        // Tokens for the three granted users, so they can call the list route.
        Sql(SessionTokenRowsSql(
            {{"RD-TOK-PERM", "RD-U-PERM"}, {"RD-TOK-PERF", "RD-U-PERF"}, {"RD-TOK-PRIV", "RD-U-PRIV"}}));
    }
    // The produtoresumo rows added by the thousand-row test also start with "RD-" and go here. The
    // "SQ-" rows are not covered, so that test deletes them itself.
    void TearDown() override {
        Sql("delete from pessoa where pessoa_id like 'RD-%'; delete from animal where animal_id like 'RD-%';"
            " delete from usuario where usuario_id like 'RD-%'; delete from permissao where permissao_id like 'RD-%';"
            " delete from usuariosessaotoken where usuariosessaotoken_id like 'RD-%';"
            " delete from prevenda where prevenda_id like 'RD-%';"
            " delete from prevendaproduto where prevendaproduto_id like 'RD-%';"
            " delete from produtoresumo where produtoresumo_id like 'RD-%';"
            " delete from tabelapreco where tabelapreco_id like 'RD-%'");
    }

    // A GET that sends the token header (none when the token is empty).
    static HttpAnswer GetWithToken(const std::string& path, const std::string& token) {
        // Each header line ends in CRLF. An empty token sends no header at all, which differs from
        // sending an empty value.
        const std::string headers = token.empty() ? std::string() : "auth-token: " + token + "\r\n";
        return web::test::Fetch(env->Port(), "GET", path, headers);
    }

    // The values of `column` in the rows under data.<name>, in order, kept
    // only when they start with `prefix` (rows other suites leave behind are
    // not this test's).
    static std::vector<std::string> Column(const std::string& body, const std::string& name,
                                           const std::string& column, const std::string& prefix = "") {
        // When the prefix is empty, every row's value is kept, in the order of the reply.
        std::vector<std::string> values;
        const auto rows = JsonMember(JsonMember(ParseJson(body), "data"), name);
        for (const auto& row : rows) {
            const std::string value = JsonMemberText(row, column);
            // rfind from position 0 only matches at the start, so it is a starts-with test; an
            // empty prefix always matches.
            if (value.rfind(prefix, 0) == 0) values.push_back(value);
        }
        return values;
    }
};

using Ids = std::vector<std::string>;

// Which pre-sales the list shows depends only on the token's user: no user lists nothing, an
// ungranted user lists their own, and a granted one lists every open pre-sale.
TEST_F(PreSaleReadsTest, ListedPreSalesFollowTheTokensUser) {
    // Ascending by datahora: 08:00, 08:30, 09:00, 10:00. RD-PV3, RD-PV4 and RD-PV5 are left out
    // because they are processed, cancelled and deleted. The closed RD-PV2 stays in.
    const Ids everyone = {"RD-PV2", "RD-PV6", "RD-PV1", "RD-PV7"};  // by datahora, open ones only
    struct Case {
        const char* token;
        const char* why;
        Ids listed;  // empty: the answer of a list without rows
    } cases[] = {
        {"", "no token", {}},
        {"TOK-NENHUM", "a token that names no row", {}},
        {"TOK-SEMUSUARIO", "a token of a user that does not exist", {}},
        {"TOK-DEL", "a deleted user's token (whose own pre-sale is open)", {}},
        {"TOK-ANA", "a user without the permission row", {"RD-PV1"}},
        {"TOK-ONTEM", "yesterday's token: the list tests no date", {"RD-PV1"}},
        {"TOK-BRU", "the closed pre-sale is still listed", {"RD-PV2"}},
        {"TOK-OBR", "a permission row that does not grant", {"RD-PV6"}},
        {"RD-TOK-PERM", "granted to the user", everyone},
        {"RD-TOK-PERF", "granted to the user's profile", everyone},
        {"RD-TOK-PRIV", "a privileged user", everyone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The rows are filtered by the "RD-" prefix because the demo store has pre-sales of its
        // own.
        const HttpAnswer answer = GetWithToken("/zelto/prevenda/pedidos", c.token);
        EXPECT_EQ(answer.status, 200);
        if (c.listed.empty()) {
            // When a token lists nothing, the whole body must be the no-data reply, not an empty
            // list.
            EXPECT_EQ(answer.body, kNothing);
        } else {
            EXPECT_EQ(Column(answer.body, "prevenda", "prevenda_id", "RD-"), c.listed) << answer.body;
        }
    }
}

// The list row takes a typed name, document or phone from the pre-sale when it has one, and falls
// back to the registered customer's.
TEST_F(PreSaleReadsTest, ListRowsPreferWhatThePreSaleCarries) {
    const std::string body = GetWithToken("/zelto/prevenda/pedidos", "RD-TOK-PERM").body;
    const auto rows = JsonMember(JsonMember(ParseJson(body), "data"), "prevenda");
    auto row_of = [&](const std::string& id) {
        for (const auto& row : rows)
            if (JsonMemberText(row, "prevenda_id") == id) return JsonText(row);
        return std::string("<none>");
    };
    // Nothing typed on the pre-sale: the registered customer's name, CPF and phone.
    EXPECT_EQ(row_of("RD-PV1"),
              "{\"prevenda_id\":\"RD-PV1\",\"empresa_id\":\"E1\",\"empresa_codigo\":\"01\","
              "\"empresa_nome\":\"BOM SABOR LTDA\",\"pessoa_nome\":\"Carla Cliente\",\"cnpj\":\"12345678909\","
              "\"datahora\":\"2025-03-10T09:00:00.000\",\"numero\":\"RD0001\",\"pessoa_id\":\"RD-P1\","
              "\"nomepessoa\":null,\"cpfcnpj\":\"12345678909\",\"telefone\":\"11955550001\",\"valortotal\":28.5,"
              "\"operador\":\"Ana\",\"usuario_id\":\"U-ANA\",\"flagprocessado\":\"0\",\"flagpermitefaturar\":\"0\"}");
    // Typed name, CPF and phone win over the registered ones.
    EXPECT_EQ(row_of("RD-PV2"),
              "{\"prevenda_id\":\"RD-PV2\",\"empresa_id\":\"E2\",\"empresa_codigo\":\"02\","
              "\"empresa_nome\":\"FILIAL CENTRO\",\"pessoa_nome\":\"Balc\\u00e3o\",\"cnpj\":\"11122233344\","
              "\"datahora\":\"2025-03-10T08:00:00.000\",\"numero\":\"RD0002\",\"pessoa_id\":\"RD-P1\","
              "\"nomepessoa\":\"Balc\\u00e3o\",\"cpfcnpj\":\"11122233344\",\"telefone\":\"11900001111\","
              "\"valortotal\":10,\"operador\":\"Bruno\",\"usuario_id\":\"U-BRU\",\"flagprocessado\":\"0\","
              "\"flagpermitefaturar\":\"1\"}");
    // A typed CNPJ: "cnpj" still tries the customer's CPF first, "cpfcnpj" the pre-sale's own.
    const auto pv6 = ParseJson(row_of("RD-PV6"));
    // RD-P1's registered CPF wins here, even though the pre-sale carries a CNPJ of its own.
    EXPECT_EQ(JsonMemberText(pv6, "cnpj"), "12345678909");
    EXPECT_EQ(JsonMemberText(pv6, "cpfcnpj"), "11222333000181");
    // A deleted user's pre-sale keeps its operator's name for those who see it.
    EXPECT_EQ(JsonMemberText(ParseJson(row_of("RD-PV7")), "operador"), "Antigo");
}

TEST_F(PreSaleReadsTest, OnePreSaleWithItsItems) {
    // The single-pre-sale route needs no token.
    const HttpAnswer answer = Get("/zelto/prevenda/pedido/RD-PV1", "");
    EXPECT_EQ(answer.status, 200);
    const auto reply = ParseJson(answer.body);
    // Unlike the list, this reply has a metadata member with one empty array per table, and no
    // success flag.
    EXPECT_EQ(JsonText(reply["metadata"]), "{\"prevenda\":[],\"prevendaproduto\":[]}");
    EXPECT_FALSE(reply.contains("success"));
    EXPECT_EQ(Column(answer.body, "prevenda", "numero"), Ids{"RD0001"});
    EXPECT_EQ(JsonMemberText(reply["data"]["prevenda"][0], "operador"), "Ana");
    // The cancelled item is there too; the rows carry the seller's and the pet's names.
    ASSERT_EQ(reply["data"]["prevendaproduto"].size(), 2u) << answer.body;
    std::vector<std::string> items;
    for (const auto& item : reply["data"]["prevendaproduto"]) items.push_back(JsonText(item));
    // The item order of the reply is not asserted. Sorting the JSON text puts RD-I1 first, because
    // both rows match up to the item id.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items[0],
              "{\"prevenda_id\":\"RD-PV1\",\"prevendaproduto_id\":\"RD-I1\",\"produto_id\":\"PR-COCA\","
              "\"numeroitem\":1,\"quantidade\":2,\"valorunitario\":6.5,\"valortotalitem\":13,\"codigo\":\"1001\","
              "\"nome\":\"Coca-Cola Lata 350ml\",\"imagem_url\":null,\"vendedor_nome\":\"Vera Vendedora\","
              "\"vendedor_codigo\":\"RD0004\",\"animal_nome\":\"Rex\",\"animal_codigo\":\"RD-A01\"}");
    EXPECT_EQ(items[1],
              "{\"prevenda_id\":\"RD-PV1\",\"prevendaproduto_id\":\"RD-I2\",\"produto_id\":\"PR-XBUR\","
              "\"numeroitem\":2,\"quantidade\":1.5,\"valorunitario\":10.5,\"valortotalitem\":15.75,"
              "\"codigo\":\"2001\",\"nome\":\"X-Burguer\",\"imagem_url\":null,\"vendedor_nome\":null,"
              "\"vendedor_codigo\":null,\"animal_nome\":null,\"animal_codigo\":null}");
}

// For a pre-sale that is not open, one that does not exist, an id holding quotes, or an empty id,
// the reply is the same one: both tables present and empty, with no no-data message.
TEST_F(PreSaleReadsTest, PreSalesThatAreNotOpenAreNotShown) {
    const std::string empty = "{\"metadata\":{\"prevenda\":[],\"prevendaproduto\":[]},"
                              "\"data\":{\"prevenda\":[],\"prevendaproduto\":[]}}";
    // The fifth id is URL-encoded, so the server receives it with its quotes and spaces. It
    // matches nothing, just like the missing RD-NENHUMA.
    for (const char* id : {"RD-PV3", "RD-PV4", "RD-PV5", "RD-NENHUMA", "x%27%20or%20%271%27%3D%271", ""}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Get(std::string("/zelto/prevenda/pedido/") + id, "").body, empty);
    }
}

TEST_F(PreSaleReadsTest, APreSaleThatCannotBeReadAnswersTheMessageAsText) {
    // Renaming the animal table makes the item query fail. The table is renamed back before any
    // expectation runs, so a failing check cannot leave later tests without it.
    Sql("rename table animal to rd_animal_fora");
    const HttpAnswer answer = Get("/zelto/prevenda/pedido/RD-PV1", "");
    Sql("rename table rd_animal_fora to animal");
    EXPECT_EQ(answer.status, 200);
    // The database's own message comes back as text with status 200, not as JSON and not as an
    // error status.
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(answer.body.find("animal"), std::string::npos) << answer.body;
    EXPECT_NE(answer.body.find("doesn't exist"), std::string::npos) << answer.body;
    EXPECT_EQ(answer.body.find('{'), std::string::npos) << answer.body;

    // Without a database there is no message to show: the error page.
    env->WriteConfig("[DADOS]\r\nHOST=127.0.0.1\r\nPORTA=1\r\nBANCO=nada\r\nUSER=x\r\nSENHA=\r\n");
    // The config now points at port 1, so no connection can open. The real config is put back
    // before the status is checked.
    const HttpAnswer unreachable = Get("/zelto/prevenda/pedido/RD-PV1", "");
    env->RestoreConfig();
    EXPECT_EQ(unreachable.status, 500);
}

// The product and service routes search by exact code, by exact EAN, or by part of the name. The
// rows come back ordered by name.
TEST_F(PreSaleReadsTest, ProductsAndServicesAreSearchedByCodeEanOrName) {
    struct Case {
        const char* busca;
        Ids found;  // produtoresumo_id, by name
    } cases[] = {
        {"COLA", {"R1", "RD-R3", "RD-R1"}},  // "Coca-Cola Lata", "Cola Zero", and code COLA
        {"7890000000017", {"RD-R2"}},        // the EAN
        {"5005", {"RD-R2"}},                 // the code
        {"burg", {"R2"}},                    // part of the name, any case
        {"O'Brien", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busca);
        // The quote is sent URL-encoded. The search for it must still give the no-data reply.
        const std::string query = "?busca=" + std::string(c.busca == std::string("O'Brien") ? "O%27Brien" : c.busca);
        const HttpAnswer products = Get("/zelto/prevenda/listaprodutos" + query, "");
        EXPECT_EQ(products.status, 200);
        if (c.found.empty())
            EXPECT_EQ(products.body, kNothing);
        else
            EXPECT_EQ(Column(products.body, "produtos", "produtoresumo_id"), c.found) << products.body;
        // The services screen asks the same question and gets the same answer.
        EXPECT_EQ(Get("/zelto/prevenda/listaservicos" + query, "").body, products.body);
    }
    // Every column of the summary, nulls as null.
    EXPECT_EQ(Get("/zelto/prevenda/listaprodutos?busca=7890000000017", "").body,
              "{\"success\":1,\"data\":{\"produtos\":[{\"produtoresumo_id\":\"RD-R2\",\"produto_id\":null,"
              "\"produtounidademedida_id\":null,\"codigo\":\"5005\",\"codigoean\":\"7890000000017\","
              "\"nome\":\"Suco\",\"nomecomplemento\":null,\"nomecompleto\":null,\"categoria_id\":null,"
              "\"fabricante_pessoa_id\":null,\"marca_id\":null,\"aliquotaacrescimodesconto\":null,"
              "\"valoracrescimodesconto\":null,\"precotabela\":null,\"precopromocional\":null,"
              "\"unidademedida_id\":null,\"unidade\":null,\"flagunidadefracionada\":null,"
              "\"quantidadeunidade\":null}]}}");
}

TEST_F(PreSaleReadsTest, SearchAnswersAtMostAThousandRowsByName) {
    // This adds 1005 rows from the seq_1_to_1005 sequence table. The four-digit lpad makes name
    // order match number order, so RD CAP 0001 sorts before RD CAP 1000.
    Sql("insert into produtoresumo (produtoresumo_id, codigo, nome) select concat('RD-CAP-', seq), seq,"
        " concat('RD CAP ', lpad(seq, 4, '0')) from seq_1_to_1005");
    struct Case {
        const char* query;
        const char* first;
        const char* last;
    } cases[] = {
        {"?busca=RD%20CAP", "RD CAP 0001", "RD CAP 1000"},
        // Everything, by name: "Água", "Coca-Cola Lata" and "Cola Zero" come
        // before the 1005, which come before "Refrigerante" and "Suco".
        {"?busca=", "Água", "RD CAP 0997"},
        {"", "Água", "RD CAP 0997"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const std::string body = Get(std::string("/zelto/prevenda/listaprodutos") + c.query, "").body;
        const Ids names = Column(body, "produtos", "nome");
        // The cap holds with or without a search text. An empty busca and a missing busca both
        // mean every row.
        ASSERT_EQ(names.size(), 1000u);
        EXPECT_EQ(names.front(), c.first);
        // With the whole table, three names sort ahead of the 1005 added rows. That leaves room
        // for 997 of them: 3 + 997 = 1000, so the last one is RD CAP 0997.
        EXPECT_EQ(names.back(), c.last);
    }
}

// The search reads codes and EANs through their indexes and names through the
// name index; its answer is what one condition over the three gives, name
// ties by key, down to the byte: a code match that sorts past the thousandth
// name match stays out, names that differ in case tie, a null name sorts first.
TEST_F(PreSaleReadsTest, SearchAnswersWhatOneConditionOverCodeEanAndNameGives) {
    // The 1005 "SQ Abc" names give more than a thousand name matches for "abc". SQ-T differs from
    // SQ-N0001 only in case. SQ-CODE matches "ABC" by code but sorts last by name. SQ-EAN matches
    // "ABC 0002" by EAN. SQ-NULL matches by code and has a null name.
    Sql("insert into produtoresumo (produtoresumo_id, codigo, codigoean, nome, precotabela) select"
        " concat('SQ-N', lpad(seq, 4, '0')), concat('SQ', seq), null, concat('SQ Abc ', lpad(seq, 4, '0')), seq"
        " from seq_1_to_1005;"
        "insert into produtoresumo (produtoresumo_id, codigo, codigoean, nome, precotabela) values"
        " ('SQ-T', 'SQT', null, 'sq abc 0001', 1), ('SQ-CODE', 'ABC', null, 'ZZ fim', 2),"
        " ('SQ-EAN', 'SQE', 'ABC 0002', 'AA começo', 3), ('SQ-NULL', 'ABC', null, null, null)");
    // The reference runs the single OR condition straight on a new connection, with the same order
    // and cap. The route's body must equal its JSON exactly.
    const auto reference = [](const std::string& busca) {
        const std::string text = SqlQuoted(busca);
        DataSet rows;
        auto connection = NewDatabaseConnection();
        OpenQuery(rows,
                  "select * from produtoresumo where codigo = " + text + " or codigoean = " + text +
                      " or nome like " + SqlQuoted("%" + busca + "%") + " order by nome, produtoresumo_id limit 1000",
                  connection.get());
        return DataSetToJsonText(rows, "produtos", true, "", true, false);
    };
    // Traced on "abc 0001": both SQ-N0001 and SQ-T match by name, and they tie. The tie is broken
    // by id, so SQ-N0001 comes before SQ-T. "SQ1005" matches only a code, and "" matches every
    // row.
    for (const char* busca : {"ABC", "abc 0001", "ABC 0002", "fim", "Zz", "SQ1005", ""}) {
        SCOPED_TRACE(busca);
        // The texts hold spaces, so they are encoded before being placed in the query string.
        EXPECT_EQ(Get("/zelto/prevenda/listaprodutos?busca=" + UrlEncoded(busca), "").body, reference(busca));
    }
    // These ids start with "SQ-", which TearDown does not remove. The delete sits after the loop,
    // and EXPECT failures do not stop the test, so it always runs.
    Sql("delete from produtoresumo where produtoresumo_id like 'SQ-%'");
}

// A token that names no row still gets the tables, so the token is not checked on this route.
// RD-TP3 is deleted and left out. The rest are ordered by code: 00, 01, 02, Z1.
TEST_F(PreSaleReadsTest, PriceTablesThatAreNotDeletedByCode) {
    EXPECT_EQ(GetWithToken("/zelto/prevenda/listatabelaprecos", "TOK-NENHUM").body,
              "{\"success\":1,\"data\":{\"tabelapreco\":["
              "{\"tabelapreco_id\":\"RD-TP2\",\"codigo\":\"00\",\"nome\":\"Balc\\u00e3o\"},"
              "{\"tabelapreco_id\":\"00000007-0000-0000-0000-000000000001\",\"codigo\":\"01\",\"nome\":\"VAREJO\"},"
              "{\"tabelapreco_id\":\"00000007-0000-0000-0000-000000000002\",\"codigo\":\"02\",\"nome\":\"ATACADO\"},"
              "{\"tabelapreco_id\":\"RD-TP1\",\"codigo\":\"Z1\",\"nome\":\"Promo\\u00e7\\u00e3o\"}]}}");
}

// A person is found by id, contact phone, CPF or CNPJ, but never when deleted, and never by name.
TEST_F(PreSaleReadsTest, CustomerFoundByIdPhoneCpfOrCnpj) {
    struct Case {
        const char* text;
        const char* found;  // nullptr: no one
    } cases[] = {
        {"RD-P1", "RD-P1"},
        {"11955550001", "RD-P1"},        // contact phone
        {"12345678909", "RD-P1"},        // CPF
        {"11222333000181", "RD-P2"},     // CNPJ
        {"98765432100", nullptr},        // a deleted person's CPF
        {"11955550003", nullptr},        // and phone
        {"Carla%20Cliente", nullptr},    // names are not searched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The path text is matched whole: "11955550001" finds RD-P1 by phone, and the encoded name
        // finds no one.
        const std::string body = Get(std::string("/zelto/prevenda/pessoa/") + c.text, "").body;
        if (c.found)
            EXPECT_EQ(Column(body, "pessoa", "pessoa_id"), Ids{c.found}) << body;
        else
            EXPECT_EQ(body, kNothing);
    }
    // The person's columns, in the order the app reads them.
    const auto row = ParseJson(Get("/zelto/prevenda/pessoa/RD-P1", "").body)["data"]["pessoa"][0];
    std::string keys;
    // The items of a JSON object come out in the order the reply wrote them, which makes the key
    // order part of what is checked.
    for (const auto& [key, value] : row.items()) keys += (keys.empty() ? "" : ",") + key;
    std::string expected;
    for (std::string_view column : PersonColumnNames()) expected += (expected.empty() ? "" : ",") + std::string(column);
    EXPECT_EQ(keys, expected);
    // 79 columns. Together with the key check, this keeps the reply in step with
    // PersonColumnNames.
    EXPECT_EQ(row.size(), 79u);
    // The state is stored as the full name and comes back as stored, accents included.
    EXPECT_EQ(JsonMemberText(row, "uf"), "São Paulo");
}

}  // namespace
}  // namespace zelto::test
