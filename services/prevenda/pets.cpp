// Registering a customer's pet from the pre-sale app (items can name the pet
// they are for).
#include <exception>
#include <stdexcept>

#include "data/dataset/value_text.h"
#include "data/json/json_reader.h"
#include "data/saver/row_state_saver.h"
#include "data/saver/sequence.h"
#include "data/session/query.h"
#include "services/endpoint_kit/edge_values.h"
#include "services/prevenda/operations.h"
#include "services/prevenda/write_transaction.h"
#include "services/prevenda/writes_sql.h"

namespace zelto::prevenda {

namespace {

// The app posts the birth date as "yyyy-mm-dd" or "dd/mm/yyyy"; empty means
// unknown. Any other text (a time alone, a day that does not exist, the zero
// date "0000-00-00") is refused rather than stored as some other date.
void SetBirthDate(DataSet& pet, std::string_view text) {
    const EdgeDate birth = ReadDateText(text);
    if (!birth.ok) throw std::runtime_error("Data de nascimento inválida: " + std::string(text));
    if (birth.date) pet["datanascimento"].SetDateTime(*birth.date);
    else pet["datanascimento"].SetNull();
}

}  // namespace

PetInput PetOf(const nlohmann::ordered_json& b) {
    return {JsonMemberText(b, "nome"),          JsonMemberText(b, "datanascimento"), JsonMemberText(b, "especie"),
            JsonMemberText(b, "animalraca_id"), JsonMemberText(b, "flagidoso"),      JsonMemberText(b, "flaglesionado"),
            JsonMemberText(b, "flagcardiaco"),  JsonMemberText(b, "flaghepletico"),  JsonMemberText(b, "flagalergico"),
            JsonMemberText(b, "flagoutros"),    JsonMemberText(b, "obs"),            JsonMemberText(b, "animal_id"),
            JsonMemberText(b, "pessoa_id"),     JsonMemberText(b, "restricao")};
}

std::string SavePet(const PetInput& input) {
    try {
        if (input.nome.empty() && input.animal_id.empty()) return "Nome do animal não informado";
        // Keys the row stores as they come: cut, they would name another owner or breed.
        RequireKeyFits("pessoa_id", input.pessoa_id, kIdWidth);
        RequireKeyFits("animalraca_id", input.animalraca_id, kIdWidth);

        auto connection = NewDatabaseConnection();
        DataSet pet;
        OpenQuery(pet, PetSql(input.animal_id), connection.get());
        pet.First();
        const bool is_new = pet.IsEmpty();
        const DateTime now = DateTime::Now();
        if (is_new) {
            pet.Append();
            pet["animal_id"].SetString(NewGuidKey());
            pet["datacadastro"].SetDateTime(now);
        } else {
            pet.Edit();
            pet["dataalterado"].SetDateTime(now);
        }
        SetTextColumns(pet, {{"nome", input.nome},
                             {"pessoa_id", input.pessoa_id},
                             {"animalraca_id", input.animalraca_id},
                             {"especie", input.especie}});
        SetBirthDate(pet, input.datanascimento);
        SetTextColumns(pet, {{"obs", input.obs},
                             {"flagidoso", input.flagidoso},
                             {"flagcardiaco", input.flagcardiaco},
                             {"flaghepletico", input.flaghepletico},
                             {"flagalergico", input.flagalergico},
                             {"flagoutros", input.flagoutros},
                             {"flaglesionado", input.flaglesionado},
                             {"restricao", input.restricao},
                             {"flagexcluido", "0"}});
        pet.Post();

        // Lower case: servers that compare table names with case know the
        // table only as `animal`.
        const std::string failure = SaveRecordWithNewCode(*connection, pet, "animal", is_new);
        return failure.empty() ? failure : "Erro ao gravar animal " + failure;
    } catch (const std::exception& e) {
        return "Erro: " + std::string(e.what());
    }
}

}  // namespace zelto::prevenda
