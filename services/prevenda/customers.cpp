// Registering a customer from the pre-sale app: a new person, or the one
// whose CPF or CNPJ the app typed, never a branch, an employee or a supplier,
// whose records belong to the back office.
#include <optional>

#include "data/json/json_reader.h"
#include "data/saver/row_state_saver.h"
#include "data/saver/sequence.h"
#include "data/session/named_lock.h"
#include "data/session/query.h"
#include "services/prevenda/operations.h"
#include "services/prevenda/write_transaction.h"
#include "services/prevenda/writes_sql.h"
#include "util/text.h"
#include "util/text_format.h"

namespace zelto::prevenda {

namespace {

constexpr size_t kCpfLength = 11;
constexpr size_t kCnpjLength = 14;
constexpr int kWaitSeconds = 30;
constexpr std::string_view kBusy = "Este cadastro está sendo gravado por outra operação; tente novamente";

// The text that refuses a change of a protected person; empty when the
// person is the app's to change. A person with several roles gets the text
// of the last one tested.
std::string ProtectedRecordText(DataSet& person) {
    std::string text;
    if (person["flagempresa"].AsString() == "1") text = "Cadastro de Filial não pode ser alterado";
    if (person["flagfuncionario"].AsString() == "1") text = "Cadastro de Colaborador não pode ser alterado";
    if (person["flagfornecedor"].AsString() == "1") text = "Cadastro de Fornecedor não pode ser alterado";
    return text;
}

void SetCity(DataSet& person, std::string_view codigocidade, Connection& connection) {
    DataSet city;
    OpenQuery(city, CityByIbgeCodeSql(codigocidade), &connection);
    city.First();
    if (city.IsEmpty()) {
        person["cidade_id"].SetNull();
        person["uf"].SetNull();
        return;
    }
    person["cidade_id"].SetString(city["cidade_id"].AsString());
    person["uf"].SetString(city["uf"].AsString());
}

}  // namespace

CustomerInput CustomerOf(const nlohmann::ordered_json& b) {
    return {JsonMemberText(b, "cpf"),         JsonMemberText(b, "nome"),           JsonMemberText(b, "telefone"),
            JsonMemberText(b, "cep"),         JsonMemberText(b, "endereco"),       JsonMemberText(b, "endereconumero"),
            JsonMemberText(b, "complemento"), JsonMemberText(b, "bairro"),         JsonMemberText(b, "codigocidade"),
            JsonMemberText(b, "email")};
}

std::string SaveCustomer(const CustomerInput& customer) {

    auto connection = NewDatabaseConnection();
    // Only a whole CPF or CNPJ names someone: an empty or partial text would
    // match (and overwrite) whichever person happens to hold that text.
    const size_t length = Utf8Length(customer.cpf);
    const bool names_document = length == kCpfLength || length == kCnpjLength;
    // Two saves of the same new customer at once (a double tap) would both
    // find no one and register the person twice.
    std::optional<NamedLock> document_lock;
    if (names_document) document_lock.emplace(*connection, "pessoa-documento", customer.cpf, kWaitSeconds, kBusy);

    DataSet person;
    OpenQuery(person, names_document ? PersonByDocumentSql(customer.cpf) : EmptyPersonSql(), connection.get());
    person.First();
    const bool is_new = person.IsEmpty();
    if (is_new) {
        person.Append();
        person["pessoa_id"].SetString(NewGuidKey());
        if (length == kCpfLength) {
            person["cpf"].SetString(customer.cpf);
            person["flagtipopessoa"].SetString("F");
        } else if (length == kCnpjLength) {
            person["cnpj"].SetString(customer.cpf);
            person["flagtipopessoa"].SetString("J");
        }
    } else {
        if (std::string refusal = ProtectedRecordText(person); !refusal.empty()) return refusal;
        person.Edit();
    }
    SetTextColumns(person, {{"nome", customer.nome},
                            {"telefone", customer.telefone},
                            {"telefonecontato", customer.telefone},
                            {"emailcontato", customer.email},
                            {"endereco", customer.endereco},
                            {"endereconumero", customer.endereconumero},
                            {"enderecocomplemento", customer.complemento},
                            {"enderecocep", DigitsOnly(customer.cep)},
                            {"enderecobairro", customer.bairro}});
    SetCity(person, customer.codigocidade, *connection);
    person["flagcliente"].SetString("1");
    person.Post();

    const std::string failure = SaveRecordWithNewCode(*connection, person, "pessoa", is_new);
    return failure.empty() ? failure : "Erro ao gravar cliente " + failure;
}

}  // namespace zelto::prevenda
