// Customers and pets registered from the pre-sale app: who a CPF or CNPJ
// names, the records the app may not touch, and the pet's fields.
#include <string>
#include <thread>
#include <vector>

#include "tests/services/prevenda/writes_test_support.h"
#include "util/text.h"

namespace zelto::test {
namespace {

// Tests of the "novocliente" and "novoanimal" writes against a set of seeded people: one with a
// CPF, one with a CNPJ, one with a 12-character document, one with empty documents, a deleted one,
// a supplier, an employee, a branch, and a branch that is also a supplier. Each test sends the
// app's JSON through Write and reads the tables back with Scalar. People() snapshots only the
// seeded "W-" ids, so comparing it before and after shows whether an existing person changed.
// Cases that need fresh rows call TearDown then SetUp inside the loop. The failure tests add a
// signalling trigger and drop it right after the write, before any check.
class PreSaleCustomersTest : public PreSaleWriteTest {
protected:
    // The base SetUp runs first, then the people are seeded. W-PCNPJ leaves its branch, employee,
    // supplier and deleted flags null, and the CNPJ case still expects it to be edited.
    void SetUp() override {
        PreSaleWriteTest::SetUp();
        Sql("insert into pessoa (pessoa_id, codigo, nome, cpf, cnpj, flagtipopessoa, telefone, flagcliente,"
            " flagempresa, flagfuncionario, flagfornecedor, flagexcluido) values"
            " ('W-PCPF', 'W00001', 'Cliente CPF', '39053344705', null, 'F', '111', '1', '0', '0', '0', '0'),"
            " ('W-PCNPJ', 'W00002', 'Cliente CNPJ', null, '11444777000161', 'J', '222', '0', null, null, null, null),"
            " ('W-P12', 'W00003', 'Doze', '123456789012', null, 'F', '333', '1', '0', '0', '0', '0'),"
            " ('W-PVAZIO', 'W00004', 'Sem CPF', '', '', null, '444', '1', '0', '0', '0', '0'),"
            " ('W-PDEL', 'W00005', 'Excluido', '71428793860', null, 'F', '555', '1', '0', '0', '0', '1'),"
            " ('W-PFOR', 'W00006', 'Fornecedor', '52998224725', null, 'F', '666', '0', '0', '0', '1', '0'),"
            " ('W-PFUN', 'W00007', 'Colaborador', '16899535009', null, 'F', '777', '0', '0', '1', '0', '0'),"
            " ('W-PFIL', 'W00008', 'Filial', null, '04252011000110', 'J', '888', '0', '1', '0', '0', '0'),"
            " ('W-PMIX', 'W00009', 'Filial fornecedora', null, '40688134000161', 'J', '999', '0', '1', '0', '1',"
            " '0')");
    }
    // Rows are removed by name prefix as well as by id, because people the app registers get
    // generated ids and carry "W-" names only. Pets get generated ids too, so they are removed by
    // their owner W-DONO. The base TearDown runs last.
    void TearDown() override {
        Sql("delete from pessoa where pessoa_id like 'W-%' or nome like 'W-%'");
        Sql("delete from animal where animal_id like 'W-%' or pessoa_id = 'W-DONO'");
        PreSaleWriteTest::TearDown();
    }

    // Only ids starting with "W-" are read, which are the seeded people. A newcomer with a
    // generated id never enters this text, so an equal text after a save means no seeded person
    // was touched. concat_ws skips null columns.
    static std::string People() {
        return Scalar("select group_concat(concat_ws(',', pessoa_id, codigo, nome, cpf, cnpj, flagtipopessoa, telefone,"
                      " flagcliente) order by pessoa_id) from pessoa where pessoa_id like 'W-%'");
    }
    // The address fields are fixed for every case. The CEP is sent with punctuation, and the
    // registration test expects it stored as the digits "01310100".
    static std::string CustomerBody(const std::string& cpf, const std::string& nome) {
        return "{\"cpf\":\"" + cpf + "\",\"nome\":\"" + nome +
               "\",\"telefone\":\"11912345678\",\"cep\":\"01.310-100\",\"endereco\":\"Av. Paulista\","
               "\"endereconumero\":\"1000\",\"complemento\":\"sala 5\",\"bairro\":\"Bela Vista\","
               "\"codigocidade\":\"3550308\",\"email\":\"w@cliente.example\"}";
    }
};

TEST_F(PreSaleCustomersTest, TheCpfNamesACustomerOnlyWhenWhole) {
    struct Case {
        const char* name;
        const char* cpf;
        const char* edits;     // the person changed; "" registers a new one
        const char* document;  // flagtipopessoa, cpf and cnpj afterwards
    };
    // "||" means the person saved has no type, CPF or CNPJ. A 12-character text, or an empty one,
    // matches no existing customer even though W-P12 and W-PVAZIO hold it, and it is not stored. A
    // deleted person's CPF registers someone new with that CPF.
    const Case cases[] = {
        {"a CPF nobody has", "93541134780", "", "F|93541134780|"},
        {"a CNPJ nobody has", "11222333000181", "", "J||11222333000181"},
        // An existing customer keeps its documents.
        {"a customer's CPF", "39053344705", "W-PCPF", "F|39053344705|"},
        {"a customer's CNPJ", "11444777000161", "W-PCNPJ", "J||11444777000161"},
        {"12 characters someone holds", "123456789012", "", "||"},
        {"the empty text someone holds", "", "", "||"},
        {"a deleted person's CPF", "71428793860", "", "F|71428793860|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the seeded rows, because an earlier case may have edited a
        // person or added one.
        TearDown();
        SetUp();
        const std::string before = People();
        const std::string count_before = Scalar("select count(*) from pessoa");
        // The code is taken only when a person is edited, so the edit can be shown to keep it.
        const std::string code_before = *c.edits ? Scalar("select codigo from pessoa where pessoa_id = '" +
                                                          std::string(c.edits) + "'")
                                                 : std::string();
        const WriteReply reply = Write("novocliente", CustomerBody(c.cpf, "W-Cliente"));
        ASSERT_TRUE(reply.success) << reply.message;
        EXPECT_EQ(reply.message, kDoneText);

        // A new person is found by the name sent. The count on the next line proves that exactly
        // one row carries that name.
        const std::string edited = *c.edits ? c.edits : Scalar("select pessoa_id from pessoa where nome = 'W-Cliente'");
        EXPECT_EQ(Scalar("select count(*) from pessoa where nome = 'W-Cliente'"), "1");
        // The app's fields, the city and its state, and the customer flag.
        EXPECT_EQ(Scalar("select concat_ws('|', telefone, telefonecontato, emailcontato, endereco, endereconumero,"
                         " enderecocomplemento, enderecocep, enderecobairro, cidade_id, uf, flagcliente)"
                         " from pessoa where pessoa_id = '" + edited + "'"),
                  "11912345678|11912345678|w@cliente.example|Av. Paulista|1000|sala 5|01310100|Bela Vista|"
                  "00000013-0000-0000-0000-000000000001|São Paulo|1");
        // coalesce makes a null document and an empty one read the same.
        EXPECT_EQ(Scalar("select concat_ws('|', coalesce(flagtipopessoa, ''), coalesce(cpf, ''), coalesce(cnpj, ''))"
                         " from pessoa where pessoa_id = '" + edited + "'"),
                  c.document);
        const std::string code = Scalar("select codigo from pessoa where pessoa_id = '" + edited + "'");
        // An edit must add no one and keep the code. A registration must leave every seeded person
        // equal, and it gets a 36-character id and a 6-character code that no one else holds.
        if (*c.edits) {
            // Changed in place: no one new, the same code.
            EXPECT_EQ(Scalar("select count(*) from pessoa"), count_before);
            EXPECT_EQ(code, code_before);
        } else {
            // Everyone else as they were, the newcomer with a code of its own.
            EXPECT_EQ(People(), before);
            EXPECT_EQ(edited.size(), 36u);
            EXPECT_EQ(code.size(), 6u);
            EXPECT_EQ(Scalar("select count(*) from pessoa where codigo = '" + code + "'"), "1");
        }
    }
}

TEST_F(PreSaleCustomersTest, BranchesEmployeesAndSuppliersAreNotTheAppsToChange) {
    struct Case {
        const char* cpf;
        const char* message;
    };
    // The cases are not reset between each other, because a refusal writes nothing. The last row
    // is flagged both as a branch and as a supplier, and the expected answer is the supplier's
    // text.
    const Case cases[] = {
        {"52998224725", "Cadastro de Fornecedor não pode ser alterado"},
        {"16899535009", "Cadastro de Colaborador não pode ser alterado"},
        {"04252011000110", "Cadastro de Filial não pode ser alterado"},
        // Both a branch and a supplier: the supplier's text.
        {"40688134000161", "Cadastro de Fornecedor não pode ser alterado"},
    };
    const std::string before = People();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpf);
        const WriteReply reply = Write("novocliente", CustomerBody(c.cpf, "W-Invasor"));
        EXPECT_FALSE(reply.success);
        EXPECT_EQ(reply.message, c.message);
    }
    EXPECT_EQ(People(), before);
    EXPECT_EQ(Scalar("select count(*) from pessoa where nome = 'W-Invasor'"), "0");
}

TEST_F(PreSaleCustomersTest, AnUnknownCityCodeLeavesTheCityEmpty) {
    // Only the CPF, name and city code are sent. The CPF matches W-PCPF, so that person is
    // renamed, and an unknown city code leaves both the city and the state null.
    ASSERT_TRUE(Write("novocliente", R"({"cpf":"39053344705","nome":"W-Sem cidade","codigocidade":"0000000"})").success);
    EXPECT_EQ(Scalar("select concat_ws('|', nome, cidade_id is null, uf is null) from pessoa where pessoa_id = 'W-PCPF'"),
              "W-Sem cidade|1|1");
}

// Six saves of the same new CPF run at once. Each must succeed, yet only one person may hold the
// CPF afterwards.
TEST_F(PreSaleCustomersTest, TwoSavesOfOneNewCustomerRegisterItOnce) {
    constexpr int kSaves = 6;
    std::vector<WriteReply> replies(kSaves);
    std::vector<std::thread> threads;
    for (int i = 0; i < kSaves; ++i)
        threads.emplace_back([&, i] { replies[i] = Write("novocliente", CustomerBody("93541134780", "W-Duplo")); });
    for (auto& t : threads) t.join();
    for (const WriteReply& reply : replies) EXPECT_TRUE(reply.success) << reply.message;
    EXPECT_EQ(Scalar("select count(*) from pessoa where cpf = '93541134780'"), "1");
}

TEST_F(PreSaleCustomersTest, AFailedSaveAnswersWithTheCustomersText) {
    // The trigger makes every insert into pessoa fail with its own text.
    Sql("create trigger w_falha_pessoa before insert on pessoa for each row"
        " signal sqlstate '45000' set message_text = 'gravacao recusada'");
    const WriteReply reply = Write("novocliente", CustomerBody("93541134780", "W-Falha"));
    Sql("drop trigger w_falha_pessoa");
    EXPECT_FALSE(reply.success);
    // The reply is "Erro ao gravar cliente " followed by the database's error text.
    EXPECT_EQ(reply.message, "Erro ao gravar cliente gravacao recusada");
    EXPECT_EQ(Scalar("select count(*) from pessoa where nome = 'W-Falha'"), "0");
}

// ---- pets

std::string PetBody(const std::string& animal_id, const std::string& nome, const std::string& nascimento) {
    // The flags alternate between "1" and "0", so a flag written to the wrong column changes the
    // expected text. Every pet body names owner W-DONO and breed W-RACA.
    return "{\"animal_id\":\"" + animal_id + "\",\"nome\":\"" + nome + "\",\"datanascimento\":\"" + nascimento +
           "\",\"especie\":\"Cão\",\"animalraca_id\":\"W-RACA\",\"flagidoso\":\"1\",\"flaglesionado\":\"0\","
           "\"flagcardiaco\":\"0\",\"flaghepletico\":\"1\",\"flagalergico\":\"0\",\"flagoutros\":\"1\","
           "\"obs\":\"Morde\",\"pessoa_id\":\"W-DONO\",\"restricao\":\"Sem frango\"}";
}

TEST_F(PreSaleCustomersTest, ANewPetTakesACodeAndTheAppsFields) {
    // The same leap day is sent in ISO form and in day/month/year form, and both must store
    // 2020-02-29. An empty animal_id makes a new pet with a 36-character id, a six-digit code, a
    // deleted flag of 0 and a registration date.
    for (const char* date : {"2020-02-29", "29/02/2020"}) {
        SCOPED_TRACE(date);
        TearDown();
        SetUp();
        const WriteReply reply = Write("novoanimal", PetBody("", "W-Rex", date));
        ASSERT_TRUE(reply.success) << reply.message;
        EXPECT_EQ(Scalar("select concat_ws('|', nome, pessoa_id, animalraca_id, especie, datanascimento, obs,"
                         " flagidoso, flagcardiaco, flaghepletico, flagalergico, flagoutros, flaglesionado, restricao,"
                         " flagexcluido, codigo regexp '^[0-9]{6}$', length(animal_id), datacadastro is not null)"
                         " from animal where pessoa_id = 'W-DONO'"),
                  "W-Rex|W-DONO|W-RACA|Cão|2020-02-29|Morde|1|0|1|0|1|0|Sem frango|0|1|36|1");
    }
}

TEST_F(PreSaleCustomersTest, AnExistingPetIsEditedEvenToAnEmptyName) {
    // The seeded pet is marked deleted. The edit clears that flag, turns the empty name into null,
    // clears the birth date, keeps code 000777 and sets the changed date.
    Sql("insert into animal (animal_id, codigo, nome, pessoa_id, flagexcluido, datanascimento) values"
        " ('W-AN1', '000777', 'Bidu', 'W-DONO', '1', '2019-01-01')");
    const WriteReply reply = Write("novoanimal", PetBody("W-AN1", "", ""));
    ASSERT_TRUE(reply.success) << reply.message;
    EXPECT_EQ(Scalar("select concat_ws('|', count(*), codigo, coalesce(nome, '<null>'), datanascimento is null, flagexcluido, restricao,"
                     " dataalterado is not null) from animal where pessoa_id = 'W-DONO'"),
              "1|000777|<null>|1|0|Sem frango|1");
}

// An id that names no pet registers a new pet under an id of its own: apps
// send a placeholder ("0") or a local id for a pet the server does not know,
// and each such save is a pet of its own, never a second save over the first.
TEST_F(PreSaleCustomersTest, AnIdThatNamesNoPetRegistersANewOne) {
    // Both saves send the id "0". Each must become its own pet with a distinct generated id and
    // code, and no row may be stored with the id "0".
    for (const char* name : {"W-Rex", "W-Bidu"}) {
        const WriteReply reply = Write("novoanimal", PetBody("0", name, ""));
        ASSERT_TRUE(reply.success) << reply.message;
    }
    EXPECT_EQ(Scalar("select concat_ws('|', count(*), count(distinct animal_id), count(distinct codigo),"
                     " group_concat(nome order by nome), sum(animal_id = '0'), min(length(animal_id)))"
                     " from animal where pessoa_id = 'W-DONO'"),
              "2|2|2|W-Bidu,W-Rex|0|36");
}

TEST_F(PreSaleCustomersTest, RefusedPetsWriteNothing) {
    struct Case {
        const char* name;
        std::string body;
        const char* message;
    };
    const Case cases[] = {
        {"no name and no id", PetBody("", "", "2020-01-01"), "Nome do animal não informado"},
        {"a day that does not exist", PetBody("", "W-Rex", "31/02/2020"),
         "Erro: Data de nascimento inválida: 31/02/2020"},
        {"a time for a date", PetBody("", "W-Rex", "10:30"), "Erro: Data de nascimento inválida: 10:30"},
        // MySQL's zero date is no day: stored, it would leave the pet without a birth date.
        {"the zero date", PetBody("", "W-Rex", "0000-00-00"), "Erro: Data de nascimento inválida: 0000-00-00"},
        {"a breed id past its column", ReplaceAll(PetBody("", "W-Rex", ""), "W-RACA", std::string(40, 'R')),
         "Erro: \"animalraca_id\" tem 40 caracteres; a coluna guarda 36"},
    };
    // No reset happens between cases, so any case that wrote a pet would also fail the zero count
    // of the cases after it. The breed id is 40 characters against a 36-character column.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WriteReply reply = Write("novoanimal", c.body);
        EXPECT_FALSE(reply.success);
        EXPECT_EQ(reply.message, c.message);
        EXPECT_EQ(Scalar("select count(*) from animal where pessoa_id = 'W-DONO'"), "0");
    }
}

TEST_F(PreSaleCustomersTest, AFailedPetSaveAnswersWithThePetsText) {
    // The trigger makes every pet insert fail. The reply is "Erro ao gravar animal " followed by
    // the database's text, and no pet remains.
    Sql("create trigger w_falha_animal before insert on animal for each row"
        " signal sqlstate '45000' set message_text = 'gravacao recusada'");
    const WriteReply reply = Write("novoanimal", PetBody("", "W-Rex", ""));
    Sql("drop trigger w_falha_animal");
    EXPECT_FALSE(reply.success);
    EXPECT_EQ(reply.message, "Erro ao gravar animal gravacao recusada");
    EXPECT_EQ(Scalar("select count(*) from animal where pessoa_id = 'W-DONO'"), "0");
}

}  // namespace
}  // namespace zelto::test
