// The employee app's records through real HTTP: the lookup lists of its
// forms, people, the order with the highest total, the orders list, and the
// pre-sale document of the outside integration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/jobs/jobs_test_support.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* kForm = "Content-Type: application/x-www-form-urlencoded\r\n";

// Fixture for the lookup, people, order and pre-sale tests. Every row these tests insert has an id
// starting with "JL-", so cleanup can find the rows and OwnIds can pick them out of answers that
// also hold other rows of the shared database.
class JobsRecordsTest : public JobsTest {
protected:
    // Deletes the rows whose own id starts with "JL-" from each table in turn. The order removes a
    // row before any row it refers to: items before their pre-sale, the pre-sale before its pet,
    // companies before their person, cities before their state. Deleting nothing is fine, so the
    // test below can call this between cases and it still runs again at the end.
    void TearDown() override {
        for (const char* table : {"prevendaproduto", "prevenda", "animal", "animalraca", "pedidoproduto", "pedido",
                                  "empresa", "pessoa", "cidade", "uf", "unidademedida", "localizacao", "categoria",
                                  "ncm", "grupotributarioproduto", "csticms"})
            Sql("delete from " + std::string(table) + " where " + table + "_id like 'JL-%'");
    }

    // Posts a url-encoded form to the lookup endpoint. The values are pasted in without encoding,
    // so a name such as "empresa%20" reaches the server already encoded, as an encoded trailing
    // space.
    static HttpAnswer Lookup(const std::string& tabela, const std::string& token = "TOK-ANA") {
        return Post("/zelto/jobs/gettabelas", kForm, "tabela=" + tabela + "&token=" + token);
    }

    // The ids (under `id_field`) of the rows this suite added, in answer order.
    static std::vector<std::string> OwnIds(const json& rows, const std::string& id_field) {
        // rfind with position 0 only matches at the start, so this is a prefix test. The answer's
        // order is kept so callers can check how the server sorted its rows.
        std::vector<std::string> ids;
        for (const json& row : rows) {
            // The member must hold a string; nlohmann throws a type error if it holds any other
            // type.
            const std::string id = row[id_field];
            if (id.rfind("JL-", 0) == 0) ids.push_back(id);
        }
        return ids;
    }

    // Formats today's date at midnight the way the service writes timestamps; the people test
    // expects its load timestamp to be exactly this.
    static std::string Today() { return Scalar("select date_format(curdate(), '%Y-%m-%dT00:00:00.000')"); }
};

// For each of the seven lists, the rows are inserted with flagexcluido '0', null and '1'. Only the
// first two may appear, sorted by name, so "JL Alfa" (JL-2) comes before "JL Zeta" (JL-1). In the
// company case JL-3 is deleted itself and JL-4 belongs to a deleted person. In the supplier case
// JL-4 has flagfornecedor '0'.
TEST_F(JobsRecordsTest, LookupListsHoldRowsNotDeletedOrderedByName) {
    // In each list "JL-2" (named Alfa) must come before "JL-1" (Zeta), and the
    // deleted row, or the row of another kind, must be missing.
    const struct {
        const char* tabela;
        const char* id_field;
        const char* rows;
    } cases[] = {
        {"empresa", "empresa_id",
         "insert into pessoa (pessoa_id, codigo, nome, flagexcluido) values ('JL-PZ', 'JL01', 'JL Zeta', '0'),"
         " ('JL-PA', 'JL02', 'JL Alfa', null), ('JL-PX', 'JL03', 'JL Xis', '1');"
         " insert into empresa (empresa_id, pessoa_id, flagexcluido) values ('JL-1', 'JL-PZ', '0'),"
         " ('JL-2', 'JL-PA', null), ('JL-3', 'JL-PA', '1'), ('JL-4', 'JL-PX', '0')"},
        {"unidademedida", "unidademedida_id",
         "insert into unidademedida (unidademedida_id, abreviacao, nome, flagexcluido) values"
         " ('JL-1', 'JZ', 'JL Zeta', '0'), ('JL-2', 'JA', 'JL Alfa', null), ('JL-3', 'JX', 'JL Xis', '1')"},
        {"localizacao", "localizacao_id",
         "insert into localizacao (localizacao_id, nome, flagexcluido) values"
         " ('JL-1', 'JL Zeta', '0'), ('JL-2', 'JL Alfa', null), ('JL-3', 'JL Xis', '1')"},
        {"categoria", "categoria_id",
         "insert into categoria (categoria_id, nome, flagexcluido) values"
         " ('JL-1', 'JL Zeta', '0'), ('JL-2', 'JL Alfa', null), ('JL-3', 'JL Xis', '1')"},
        {"ncm", "ncm_id",
         "insert into ncm (ncm_id, codigo, nome, flagexcluido) values"
         " ('JL-1', '1', 'JL Zeta', '0'), ('JL-2', '2', 'JL Alfa', null), ('JL-3', '3', 'JL Xis', '1')"},
        {"fornecedor", "pessoa_id",
         "insert into pessoa (pessoa_id, nome, flagfornecedor, flagexcluido) values"
         " ('JL-1', 'JL Zeta', '1', '0'), ('JL-2', 'JL Alfa', '1', null), ('JL-3', 'JL Xis', '1', '1'),"
         " ('JL-4', 'JL Cliente', '0', '0')"},
        {"icms", "grupotributarioproduto_id",
         "insert into csticms (csticms_id, codigo) values ('JL-CST', '00');"
         " insert into grupotributarioproduto (grupotributarioproduto_id, codigo, nome, csticms_id, icmsaliquota,"
         " flagexcluido) values ('JL-1', 'J1', 'JL Zeta', 'JL-CST', 18, '0'),"
         " ('JL-2', 'J2', 'JL Alfa', 'JL-CST', 7.125, null), ('JL-3', 'J3', 'JL Xis', 'JL-CST', 4, '1')"},
    };
    // Each case gets the same "JL-1".."JL-3" ids, so the rows of a case must be gone before the
    // next case runs.
    for (const auto& c : cases) {
        // Failure messages name the list being checked.
        SCOPED_TRACE(c.tabela);
        Sql(c.rows);
        const HttpAnswer answer = Lookup(c.tabela);
        // ASSERT_EQ ends the whole test, so the lists after a failing one are not checked.
        ASSERT_EQ(answer.status, 200);
        const json reply = json::parse(answer.body);
        EXPECT_EQ(reply["success"], 1);
        // Only this suite's rows are compared, so other rows in the same table do not disturb the
        // expected order.
        EXPECT_EQ(OwnIds(reply["data"]["tabelas"], c.id_field), (std::vector<std::string>{"JL-2", "JL-1"}));
        // Clears this case's rows before the next case. For example, the people inserted for the
        // company list would otherwise still exist when the supplier list, which also reads
        // pessoa, is fetched.
        TearDown();
    }
}

// Checks which members a row carries, not only which rows appear.
TEST_F(JobsRecordsTest, LookupListMembers) {
    Sql("insert into pessoa (pessoa_id, codigo, nome) values ('JL-PA', 'JL02', 'JL Alfa');"
        " insert into empresa (empresa_id, pessoa_id, empresa_codigo) values ('JL-2', 'JL-PA', '77');"
        " insert into csticms (csticms_id, codigo) values ('JL-CST', '00');"
        " insert into grupotributarioproduto (grupotributarioproduto_id, codigo, nome, csticms_id, icmsaliquota)"
        " values ('JL-1', 'J1', 'JL Zeta', 'JL-CST', 7.125)");
    // The company's own columns, then its person's name and code.
    const json companies = json::parse(Lookup("empresa").body)["data"]["tabelas"];
    // Only the company row this test inserted is examined; other companies in the database are
    // skipped.
    for (const json& row : companies) {
        if (row["empresa_id"] != "JL-2") continue;
        EXPECT_EQ(row["empresa_codigo"], "77");
        EXPECT_EQ(row["nome"], "JL Alfa");
        EXPECT_EQ(row["codigo"], "JL02");
        // ordered_json keeps the server's member order, so back() is the last member written. Here
        // that must be the person's code.
        EXPECT_EQ(row.back(), "JL02");
    }
    // The group with its tax situation code and the text the app lists.
    const json groups = json::parse(Lookup("icms").body)["data"]["tabelas"];
    // Set when the group row is seen, so the check below fails if the row is missing altogether.
    bool found = false;
    for (const json& row : groups) {
        if (row["grupotributarioproduto_id"] != "JL-1") continue;
        found = true;
        // Comparing the dump fixes member order and number formatting. The rate stays 7.125 as a
        // number, while the text rounds it to two places: 7.125 becomes "7.13%".
        EXPECT_EQ(row.dump(), R"({"grupotributarioproduto_id":"JL-1","codigo":"J1","nome":"JL Zeta",)"
                              R"("icmsaliquota":7.125,"csticms":"00","descricao":"JL Zeta- CST:00 - Aliq.: 7.13%"})");
    }
    EXPECT_TRUE(found);
}

// Names that must be refused: a different case, an empty name, a table that exists but is not
// offered ("pessoa", "usuario"), and a valid name with an encoded space after it.
TEST_F(JobsRecordsTest, LookupOfAnUnknownListFails) {
    for (const char* tabela : {"Empresa", "", "pessoa", "empresa%20", "usuario"}) {
        SCOPED_TRACE(tabela);
        // Each of these calls uses the default token, which is valid.
        const HttpAnswer answer = Lookup(tabela);
        // A refused name gives status 500 with the exception text in the body, not a JSON failure
        // object.
        EXPECT_EQ(answer.status, 500);
        // Streaming the body into the failure message shows what the server actually sent.
        EXPECT_NE(answer.body.find("Exception: Tabela n\xE3o dispon\xEDvel"), std::string::npos) << answer.body;
        // The token is checked first.
        EXPECT_EQ(Lookup(tabela, "TOK-NENHUM").body, "{\"success\":0}");
    }
}

// JL-1 has a city and state. JL-2 points to a city id that has no row, so all its city members
// come back null. JL-3 is deleted and must not appear.
TEST_F(JobsRecordsTest, PeopleWithTheirCities) {
    Sql("insert into uf (uf_id, sigla, nome) values ('JL-UF', 'SP', 'São Paulo');"
        " insert into cidade (cidade_id, nome, codigoibge, uf_id) values ('JL-CID', 'Campinas', '3509502', 'JL-UF');"
        " insert into pessoa (pessoa_id, codigo, nome, cpf, cnpj, datanascimento, telefone, endereco, endereconumero,"
        " enderecobairro, cidade_id, datacadastro, flagexcluido) values"
        " ('JL-1', 'JL0200', 'Paulo Souza', '111.222.333-44', null, '1990-05-17', '19-3000-0000', 'Rua B', '10',"
        "  'Cambuí', 'JL-CID', '2024-01-02 03:04:05', null),"
        " ('JL-2', 'JL0201', 'Sem Cidade Ltda', '555', '12.345.678/0001-90', null, null, null, null, null,"
        "  'JL-NENHUMA', null, '0'),"
        " ('JL-3', 'JL0202', 'Excluída', null, null, null, null, null, null, null, null, null, '1')");
    // This endpoint takes the token in the query string and answers a GET.
    const HttpAnswer answer = Get("/zelto/jobs/pessoa?token=TOK-ANA");
    ASSERT_EQ(answer.status, 200);
    const json reply = json::parse(answer.body);
    // Unlike the lookup lists, this reply carries no success member.
    EXPECT_FALSE(reply.contains("success"));
    std::vector<std::string> rows;
    // Keeps only this suite's people; everyone else in the database is ignored.
    for (const json& row : reply["data"]["pessoa"])
        if (row["pessoa_id"].get<std::string>().rfind("JL-", 0) == 0) rows.push_back(row.dump());
    // The server's order is not part of the check, so the dumps are sorted; "JL-1" sorts before
    // "JL-2".
    std::sort(rows.begin(), rows.end());
    const std::string today = Today();
    // Dates become midnight timestamps: 1990-05-17 becomes "1990-05-17T00:00:00.000". cpfcnpj
    // takes cnpj when it is set, otherwise cpf, so JL-1 shows its cpf and JL-2 its cnpj. "uf"
    // holds the state's name, not its abbreviation. The load timestamp is today at midnight.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        R"({"pessoa_id":"JL-1","codigo":"JL0200","nome":"Paulo Souza","emailcontato":null,)"
                        R"("cpf":"111.222.333-44","cnpj":null,"datanascimento":"1990-05-17T00:00:00.000",)"
                        R"("imagem_id":null,"telefone":"19-3000-0000","telefonecontato":null,"endereco":"Rua B",)"
                        R"("endereconumero":"10","enderecobairro":"Cambuí","nomecidade":"Campinas",)"
                        R"("uf":"São Paulo","uf_id":"JL-UF","codigoibge":"3509502","cpfcnpj":"111.222.333-44",)"
                        R"("datacadastro":"2024-01-02T03:04:05.000","dataalteracao":null,"datahoracarga":")" +
                            today + "\"}",
                        R"({"pessoa_id":"JL-2","codigo":"JL0201","nome":"Sem Cidade Ltda","emailcontato":null,)"
                        R"("cpf":"555","cnpj":"12.345.678/0001-90","datanascimento":null,"imagem_id":null,)"
                        R"("telefone":null,"telefonecontato":null,"endereco":null,"endereconumero":null,)"
                        R"("enderecobairro":null,"nomecidade":null,"uf":null,"uf_id":null,"codigoibge":null,)"
                        R"("cpfcnpj":"12.345.678/0001-90","datacadastro":null,"dataalteracao":null,)"
                        R"("datahoracarga":")" + today + "\"}"}));
}

// JL-O1's total of 99999.5 beats JL-O2's 99999, so the winning number is JL901. JL-O3 shares that
// number with a total of 1, so its line is listed too, and JL-O2's line is not. No filter is
// applied below, so 99999.5 must be the highest order total in the whole database.
TEST_F(JobsRecordsTest, HighestOrderListsTheLinesOfEveryOrderOfItsNumber) {
    Sql("insert into pedido (pedido_id, numero, data, pessoa_id, nomepessoa, valortotal) values"
        " ('JL-O1', 'JL901', '2024-05-02', 'P-ANA', 'Ana', 99999.5),"
        " ('JL-O2', 'JL902', '2024-05-03', null, null, 99999),"
        " ('JL-O3', 'JL901', '2024-05-04', null, 'Outro', 1);"
        " insert into pedidoproduto (pedidoproduto_id, pedido_id, produto_id, codigoproduto, nomeproduto,"
        " valorunitariocomercial, quantidadecomercial, valortotal) values"
        " ('JL-L1', 'JL-O1', 'PR-COCA', '1001', 'Coca-Cola Lata 350ml', 6.5, 2, 13),"
        " ('JL-L2', 'JL-O2', 'PR-XBUR', '2001', 'X-Burguer', 10.5, 1, 10.5),"
        " ('JL-L3', 'JL-O3', 'PR-SUCO', '1003', 'Suco de Laranja', 8, 1.5, 12)");
    // The token goes in the query string, so this is a GET with no form body.
    const HttpAnswer answer = Get("/zelto/jobs/getpedido?token=TOK-ANA");
    ASSERT_EQ(answer.status, 200);
    const json reply = json::parse(answer.body);
    // Like the people list, this reply has no success member.
    EXPECT_FALSE(reply.contains("success"));
    std::vector<std::string> lines;
    // Every row is kept, because all of them must belong to the JL901 orders.
    for (const json& row : reply["data"]["pedido"]) lines.push_back(row.dump());
    // The two lines are compared as a set; after sorting, the dumps are ordered by their date.
    std::sort(lines.begin(), lines.end());
    // pedido_valortotal is each line's own order total (1 for JL-O3, not 99999.5). pessoa_nome
    // comes from nomepessoa even when pessoa_id is null.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"numero":"JL901","data":"2024-05-02T00:00:00.000","pedido_valortotal":99999.5,)"
                         R"("pessoa_id":"P-ANA","pessoa_nome":"Ana","produto_id":"PR-COCA","produto_codigo":"1001",)"
                         R"("produto_nome":"Coca-Cola Lata 350ml","valorunitario":6.5,"quantidade":2,)"
                         R"("item_valortotal":13})",
                         R"({"numero":"JL901","data":"2024-05-04T00:00:00.000","pedido_valortotal":1,)"
                         R"("pessoa_id":null,"pessoa_nome":"Outro","produto_id":"PR-SUCO","produto_codigo":"1003",)"
                         R"("produto_nome":"Suco de Laranja","valorunitario":8,"quantidade":1.5,)"
                         R"("item_valortotal":12})"}));
}

// Rows are listed newest datacadastro first: M2, then M1, then M5. M4 is deleted. M3, one second
// before M5's midnight, falls outside, so the list starts at M5's day inclusive.
TEST_F(JobsRecordsTest, OrdersListNewestFirst) {
    Sql("insert into pedido (pedido_id, nomepessoa, valortotal, datacadastro, flagexcluido) values"
        " ('JL-M1', 'Mesa 1', 10, '2024-01-01 12:00:00', '0'),"
        " ('JL-M2', 'Mesa 2', 12.5, '2025-01-01 08:00:00', null),"
        " ('JL-M3', 'Antiga', 1, '2016-09-30 23:59:59', '0'),"
        " ('JL-M4', 'Excluída', 1, '2024-06-01 00:00:00', '1'),"
        " ('JL-M5', 'Primeiro dia', 3, '2016-10-01 00:00:00', '0')");
    // This list is read through a form POST with a different user's token.
    const HttpAnswer answer = Post("/zelto/jobs/mesas/lista", kForm, "token=TOK-BRU");
    ASSERT_EQ(answer.status, 200);
    const json reply = json::parse(answer.body);
    EXPECT_EQ(reply["success"], 1);
    // A reference into reply, which stays alive for the rest of the test.
    const json& rows = reply["data"]["mesas"];
    // Only this suite's rows are compared, in the order the server sent them.
    EXPECT_EQ(OwnIds(rows, "pedido_id"), (std::vector<std::string>{"JL-M2", "JL-M1", "JL-M5"}));
    // rows[0] is the first row of the whole answer, so JL-M2 must be the newest order in the
    // database. The row carries only the id, the total and the name.
    EXPECT_EQ(rows[0].dump(), R"({"pedido_id":"JL-M2","valortotal":12.5,"nomepessoa":"Mesa 2"})");
}

// Adds a fixture holding one pre-sale with integration id '9001': a client with a city, a seller,
// a pet with its breed, and three items inserted in item order 3, 1, 2. The inherited TearDown
// removes all of these rows.
class JobsRecordsPreSaleTest : public JobsRecordsTest {
protected:
    void SetUp() override {
        Sql("insert into cidade (cidade_id, nome) values ('JL-CID', 'São Paulo');"
            " insert into pessoa (pessoa_id, codigo, nome, cpf, emailcontato, endereco, enderecobairro, enderecocep,"
            " cidade_id, uf, telefone) values"
            " ('JL-CLI', 'JL0100', 'Cláudia Lins', '123.456.789-09', 'cli@exemplo.com', 'Rua A', 'Centro',"
            "  '01000-000', 'JL-CID', 'SP', '11-4000-1000'),"
            " ('JL-VEN', 'JL0101', 'Vendedor', '987.654.321-00', null, null, null, null, null, null, null);"
            " insert into animalraca (animalraca_id, nome, especie) values ('JL-RACA', 'Labrador', 'CAO');"
            " insert into animal (animal_id, nome, animalraca_id, integracao_id, flagexcluido) values"
            " ('JL-ANI', 'Rex', 'JL-RACA', 'A77', '0');"
            " insert into prevenda (prevenda_id, integracao_id, empresa_id, pessoa_id, vendedor_pessoa_id, animal_id,"
            " valortotal) values ('JL-PV', '9001', 'E1', 'JL-CLI', 'JL-VEN', 'JL-ANI', 31.25);"
            " insert into prevendaproduto (prevendaproduto_id, prevenda_id, produto_id, numeroitem, codigoproduto,"
            " nomeproduto, quantidade, valorunitario, valortotal, valordesconto) values"
            " ('JL-I3', 'JL-PV', 'PR-SUCO', 3, '1003', 'Suco de Laranja', 1.5, 5.3333, 8, 0),"
            " ('JL-I1', 'JL-PV', 'PR-COCA', 1, '1001', 'Coca-Cola Lata 350ml', 2, 6.5, 13, 0),"
            " ('JL-I2', 'JL-PV', 'PR-XBUR', 2, '2001', 'X-Burguer', 1, 10.5, 10.25, 0.25)");
    }

    // Fetches the integration document by the pre-sale's integration id, not by prevenda_id. A
    // wrong status is reported without stopping, and the body is still returned for comparison.
    static std::string Document(const std::string& id) {
        const HttpAnswer answer = Get("/zelto/jobs/getJsonPrevenda?id=" + id, "");
        EXPECT_EQ(answer.status, 200);
        return answer.body;
    }
};

TEST_F(JobsRecordsPreSaleTest, PreSaleWithThreeLines) {
    EXPECT_EQ(Document("9001"),
              R"({"id":"9001","codigoempresa":"000001","cpf_vendedor":"987.654.321-00","valortotal":31.25,)"
              R"("cliente":{"id":9001,"codigo":"JL0100","cpf":"123.456.789-09","emailcontato":"cli@exemplo.com",)"
              R"("nome":"Cl\u00e1udia Lins","endereco":"Rua A","enderecobairro":"Centro","enderecocep":"01000-000",)"
              R"("cidade":"S\u00e3o Paulo","uf":"SP","telefone":"11-4000-1000","animal":{"id":"A77",)"
              R"("animalraca_id":"JL-RACA","nomeanimal":"Rex","nomeraca":"Labrador","codigoespecie":"CAO",)"
              R"("falecido":0}},"itens":[)"
              R"({"id":"9001","produto_id":"PR-COCA","codigo":"1001","nome":"Coca-Cola Lata 350ml","quantidade":2,)"
              R"("valorunitario":6.5,"valortotal":13,"valordesconto":0},)"
              R"({"id":"9001","produto_id":"PR-XBUR","codigo":"2001","nome":"X-Burguer","quantidade":1,)"
              R"("valorunitario":10.5,"valortotal":10.25,"valordesconto":0.25},)"
              R"({"id":"9001","produto_id":"PR-SUCO","codigo":"1003","nome":"Suco de Laranja","quantidade":1.5,)"
              R"("valorunitario":5.3333,"valortotal":8,"valordesconto":0}]})");
}

// A deleted pet is still listed, but with falecido set to 1.
TEST_F(JobsRecordsPreSaleTest, APetWhoseRowIsDeletedHasDied) {
    Sql("update animal set flagexcluido = '1' where animal_id = 'JL-ANI'");
    EXPECT_NE(Document("9001").find(R"("codigoespecie":"CAO","falecido":1}})"), std::string::npos);
}

// An id with no pre-sale still answers 200 with the full shape. Every string is empty, every
// number 0, and the item list is empty.
TEST_F(JobsRecordsPreSaleTest, UnknownIdAnswersTheEmptyDocument) {
    EXPECT_EQ(Document("9002"),
              R"({"id":"","codigoempresa":"","cpf_vendedor":"","valortotal":0,"cliente":{"id":0,"codigo":"",)"
              R"("cpf":"","emailcontato":"","nome":"","endereco":"","enderecobairro":"","enderecocep":"",)"
              R"("cidade":"","uf":"","telefone":"","animal":{"id":"","animalraca_id":"","nomeanimal":"",)"
              R"("nomeraca":"","codigoespecie":"","falecido":0}},"itens":[]})");
}

}  // namespace
}  // namespace zelto::test
