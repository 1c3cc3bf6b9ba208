// People through the core endpoint: a person by id, CPF or CNPJ, a person's
// company data, the users changed lately and the service rosters. The rows
// are the tests' own ("G3H-" ids).
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "services/endpoint_kit/person_columns.h"
#include "tests/services/core/core_test_support.h"

namespace zelto::test {
namespace {

using nlohmann::json;

// The envelope of no rows: "success" 0 with its message, no "data".
::testing::AssertionResult IsNoData(const std::string& body) {
    // json::parse throws on a body that is no JSON, so such a body fails the calling test with an
    // exception rather than with this helper's failure message.
    json reply = json::parse(body);
    // All three checks are needed: an envelope with "success" 0 that still carries "data", or that
    // has another message, does not count as the no-rows reply.
    if (reply["success"] == 0 && reply["message"] == "Nenhum dado encontrado" && !reply.contains("data"))
        return ::testing::AssertionSuccess();
    // Only the first 200 characters of the body go into the failure message, which keeps long
    // replies from flooding the output.
    return ::testing::AssertionFailure() << body.substr(0, 200);
}

// Users and persons dated around the 15-day line: midnight 15 days ago does
// not count, one second later does.
constexpr const char* kRows = R"SQL(
insert into pessoa (pessoa_id, codigo, nome, cpf, cnpj, flagexcluido, datacadastro, dataalteracao) values
 ('G3H-PS1', 'G3H1', 'Cliente <i>G3</i>', '98765432100', null, '0', '2020-01-01', null),
 ('G3H-PS2', 'G3H2', 'Empresa G3', null, '99888777000166', null, '2020-01-01', now()),
 ('G3H-PS3', 'G3H3', 'Apagada G3', '11122233344', null, '1', '2020-01-01', null),
 ('G3H-PS4', 'G3H4', 'Nova G3', null, null, '0', curdate() - interval 15 day + interval 1 second, null);
insert into pessoaempresa (pessoaempresa_id, pessoa_id, empresa_id, limitecredito) values
 ('G3H-PE1', 'G3H-PS1', 'G3H-E1', 250);
insert into usuario (usuario_id, pessoa_id, codigo, login, senha, flagexcluido, datacadastro, dataalterado) values
 ('G3H-U1', 'G3H-PS1', 'G3U1', 'g3um', 'hash1', '0', '2020-01-01', curdate() - interval 15 day + interval 1 second),
 ('G3H-U2', 'G3H-PS2', 'G3U2', 'g3dois', 'hash2', null, '2020-01-01', curdate() - interval 15 day),
 ('G3H-U3', 'G3H-PS3', 'G3U3', 'g3tres', 'hash3', '1', now(), null),
 ('G3H-U4', 'G3H-PS4', 'G3U4', 'g3quatro', 'hash4', '0', '2020-01-01', null);
insert into escalaservico (escalaservico_id, empresa_id, descricao, data, datacadastro) values
 ('G3H-ES1', 'G3H-E1', 'Escala <1>', '2025-03-10', '2025-03-01'), ('G3H-ES2', 'G3H-E1', 'Escala 2', '2025-03-11', '2025-03-01');
insert into escalaservicopessoa (escalaservicopessoa_id, escalaservico_id, pessoa_id) values
 ('G3H-EP1', 'G3H-ES1', 'G3H-PS1'), ('G3H-EP2', 'G3H-ES1', 'G3H-PS2'), ('G3H-EP3', 'G3H-ES2', 'G3H-PS1');
)SQL";

// Each delete matches only keys that start with "G3H-" ('%' is the LIKE wildcard), so other
// suites' rows and the store's own rows are left alone.
constexpr const char* kCleanup = R"SQL(
delete from pessoa where pessoa_id like 'G3H-%';
delete from pessoaempresa where pessoaempresa_id like 'G3H-%';
delete from usuario where usuario_id like 'G3H-%';
delete from escalaservico where escalaservico_id like 'G3H-%';
delete from escalaservicopessoa where escalaservicopessoa_id like 'G3H-%';
)SQL";

// The rows in kRows are loaded once for the whole suite, so every test reads the same rows and
// none of them may change those rows for good.
class CorePeopleTest : public CoreTest {
protected:
    static void SetUpTestSuite() {
        // The base suite setup runs first, and the suite's own rows are loaded after it.
        CoreTest::SetUpTestSuite();
        LoadOwnRows(kCleanup, kRows);
    }
    // Removes the suite's rows so that later suites never see them.
    static void TearDownTestSuite() { Sql(kCleanup); }

    // A linear search: the order of the values and any duplicates do not affect the result.
    static bool Has(const std::vector<std::string>& values, const std::string& value) {
        return std::find(values.begin(), values.end(), value) != values.end();
    }
};

TEST_F(CorePeopleTest, PersonByIdCpfOrCnpj) {
    struct Case {
        const char* path;
        const char* person;  // empty: no person
    };
    // G3H-PS2 is found by its CNPJ even though its flagexcluido is null, so only '1' hides a
    // person; G3H-PS3 has '1', so its CPF gives no data.
    const Case cases[] = {
        {"pessoa/G3H-PS1", "G3H-PS1"},
        {"pessoa/98765432100", "G3H-PS1"},
        {"pessoa/99888777000166", "G3H-PS2"},
        {"pessoa/11122233344", ""},  // deleted
        {"pessoa/G3H-NADA", ""},
        // A query value named like the placeholder wins over the path segment.
        {"pessoa/G3H-NADA?id=98765432100", "G3H-PS1"},
        {"pessoa/98765432100?id=G3H-NADA", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string body = GetText(std::string("/zelto/core/") + c.path);
        // An empty person string, tested through its first character, means the case expects the
        // no-rows envelope.
        if (*c.person == '\0') {
            EXPECT_TRUE(IsNoData(body));
            continue;
        }
        json reply = json::parse(body);
        EXPECT_EQ(reply["success"], 1);
        // An ASSERT inside the loop ends the whole test, so the cases after a failing one are not
        // run.
        ASSERT_EQ(reply["data"]["pessoa"].size(), 1u);
        EXPECT_EQ(reply["data"]["pessoa"][0]["pessoa_id"], c.person);
    }
}

TEST_F(CorePeopleTest, PersonCarriesTheSeventyNineColumnsWithNulls) {
    json reply = json::parse(GetText("/zelto/core/pessoa/G3H-PS1"));
    std::vector<std::string> defined;
    // The metadata names are compared with PersonColumnNames() as vectors, so both their order and
    // their count must match.
    for (const json& field : reply["metadata"]["pessoa"]) defined.push_back(field["name"]);
    const auto& columns = PersonColumnNames();
    EXPECT_EQ(defined, std::vector<std::string>(columns.begin(), columns.end()));
    // nlohmann::json keeps object keys sorted, so this loop checks only the count of keys and not
    // their order.
    std::vector<std::string> keys;
    for (auto it = reply["data"]["pessoa"][0].begin(); it != reply["data"]["pessoa"][0].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys.size(), 79u);
    // PS1 was inserted with a null CNPJ: the key is still present and holds JSON null, which is
    // how the row reaches 79 keys.
    EXPECT_EQ(reply["data"]["pessoa"][0]["cnpj"], nullptr);
    // The markup in the name comes back as stored, with no HTML escaping.
    EXPECT_EQ(reply["data"]["pessoa"][0]["nome"], "Cliente <i>G3</i>");
}

TEST_F(CorePeopleTest, PersonCompanyNeedsBothIds) {
    json reply = json::parse(GetText("/zelto/core/pessoaempresa/G3H-PS1/G3H-E1"));
    ASSERT_EQ(reply["data"]["pessoaempresa"].size(), 1u);
    EXPECT_EQ(reply["data"]["pessoaempresa"][0]["pessoaempresa_id"], "G3H-PE1");
    EXPECT_TRUE(reply.contains("metadata"));
    // The route expects the person id first and the company id second; with the ids swapped, no
    // row matches.
    EXPECT_TRUE(IsNoData(GetText("/zelto/core/pessoaempresa/G3H-E1/G3H-PS1")));
}

TEST_F(CorePeopleTest, RecentUsersAreThoseOfTheLastFifteenDays) {
    json reply = json::parse(GetText("/zelto/core/usuarios"));
    // On success this route sends no "success" key, unlike the person route.
    EXPECT_FALSE(reply.contains("success"));
    const std::vector<std::string> users = Column(reply, "usuario", "usuario_id");
    // Worked example: the line is midnight 15 days ago, so U1 (changed one second after it) is
    // listed and U2 (changed exactly at it) is not, even though U2's person has dataalteracao =
    // now().
    EXPECT_TRUE(Has(users, "G3H-U1")) << "changed one second after the line";
    EXPECT_FALSE(Has(users, "G3H-U2")) << "changed at the line; its person changed only in dataalteracao";
    // U3 was created now(), but its flagexcluido is '1', so it is left out.
    EXPECT_FALSE(Has(users, "G3H-U3")) << "deleted";
    EXPECT_TRUE(Has(users, "G3H-U4")) << "its person was created after the line";
    // The tills refresh their users with every column, the password included.
    for (const json& row : reply["data"]["usuario"])
        if (row["usuario_id"] == "G3H-U1") {
            EXPECT_EQ(row["senha"], "hash1");
        }

    // The persons' list has no deleted-test of the user.
    const std::vector<std::string> persons = Column(reply, "pessoa", "pessoa_id");
    EXPECT_TRUE(Has(persons, "G3H-PS1"));
    // PS3 is listed even though its person row and its user are both flagged as deleted: it comes
    // in through U3, whose datacadastro is now().
    EXPECT_TRUE(Has(persons, "G3H-PS3"));
    EXPECT_TRUE(Has(persons, "G3H-PS4"));
    EXPECT_FALSE(Has(persons, "G3H-PS2"));
    // Each listed person has the same 79 metadata columns as the person route.
    EXPECT_EQ(reply["metadata"]["pessoa"].size(), 79u);
}

// The backdating touches every user and person row, not just this suite's, which is why the dates
// are first copied to side tables.
TEST_F(CorePeopleTest, NoRecentUserAnswersTheStatusReply) {
    // Every user and person is dated back for the call, then put back.
    Sql("drop table if exists g3h_usuario_datas; drop table if exists g3h_pessoa_datas;"
        "create table g3h_usuario_datas select usuario_id, datacadastro, dataalterado from usuario;"
        "create table g3h_pessoa_datas select pessoa_id, datacadastro from pessoa;"
        "update usuario set datacadastro = '2020-01-01', dataalterado = '2020-01-01';"
        "update pessoa set datacadastro = '2020-01-01'");
    // The body is kept and checked only after the dates are restored, so the tables are put back
    // before any expectation runs.
    const std::string body = GetText("/zelto/core/usuarios");
    Sql("update usuario u join g3h_usuario_datas d on (d.usuario_id = u.usuario_id)"
        " set u.datacadastro = d.datacadastro, u.dataalterado = d.dataalterado;"
        "update pessoa p join g3h_pessoa_datas d on (d.pessoa_id = p.pessoa_id) set p.datacadastro = d.datacadastro;"
        "drop table g3h_usuario_datas; drop table g3h_pessoa_datas");
    // The comparison is on the exact text, so key order and spacing must match; the message also
    // differs from the one checked by IsNoData.
    EXPECT_EQ(body, R"({"success":0,"message":"Nenhum usuario encontrado"})");
    // A second call listing G3H-U1 again shows that the restore worked.
    EXPECT_NE(GetText("/zelto/core/usuarios").find("G3H-U1"), std::string::npos) << "the dates were put back";
}

TEST_F(CorePeopleTest, ServiceRosterByIdWithItsPeople) {
    // The last path segment differs between the two calls ("qualquer" and "1"), and the same
    // roster is expected either way.
    json reply = json::parse(GetText("/zelto/core/getescalaservico/G3H-ES1/qualquer"));
    EXPECT_FALSE(reply.contains("success"));
    ASSERT_EQ(reply["data"]["escalaservico"].size(), 1u);
    EXPECT_EQ(reply["data"]["escalaservico"][0]["descricao"], "Escala <1>");
    // ES1 has EP1 and EP2, so two people; EP3 belongs to ES2.
    EXPECT_EQ(reply["data"]["escalaservicopessoa"].size(), 2u);
    EXPECT_FALSE(reply["metadata"]["escalaservicopessoa"].empty());

    json none = json::parse(GetText("/zelto/core/getescalaservico/G3H-NADA/1"));
    // An unknown roster answers with empty arrays, not with the no-rows envelope.
    EXPECT_EQ(none["data"]["escalaservico"], json::array());
    EXPECT_EQ(none["data"]["escalaservicopessoa"], json::array());
}

}  // namespace
}  // namespace zelto::test
