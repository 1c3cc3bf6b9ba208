// Registering a customer's pet from the pre-sale app (items can name the pet
// they are for).
#include <exception>
#include <stdexcept>

#include "data/query.h"
#include "data/row_state_saver.h"
#include "data/sequence.h"
#include "data/value_text.h"
#include "services/prevenda/operations.h"
#include "services/prevenda/write_transaction.h"
#include "services/prevenda/writes_sql.h"

namespace zelto::prevenda {

namespace {

bool DigitsAt(std::string_view text, std::initializer_list<size_t> positions) {
    for (size_t at : positions)
        if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    return true;
}

// The app posts the birth date as "yyyy-mm-dd" or "dd/mm/yyyy"; empty means
// unknown. Any other text (a time alone, a day that does not exist) is
// refused rather than stored as some other date.
void SetBirthDate(DataSet& pet, std::string_view text) {
    if (text.empty()) {
        pet["datanascimento"].SetNull();
        return;
    }
    const bool iso = text.size() == 10 && text[4] == '-' && text[7] == '-' && DigitsAt(text, {0, 1, 2, 3, 5, 6, 8, 9});
    const bool local = text.size() == 10 && text[2] == '/' && text[5] == '/' && DigitsAt(text, {0, 1, 3, 4, 6, 7, 8, 9});
    const auto date = (iso || local) ? ParseDateTimeText(text) : std::nullopt;
    if (!date) throw std::runtime_error("Data de nascimento inválida: " + std::string(text));
    pet["datanascimento"].SetDateTime(*date);
}

}  // namespace

std::string SavePet(const PetInput& input) {
    try {
        if (input.nome.empty() && input.animal_id.empty()) return "Nome do animal não informado";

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
        pet["nome"].SetString(input.nome);
        pet["pessoa_id"].SetString(input.pessoa_id);
        pet["animalraca_id"].SetString(input.animalraca_id);
        pet["especie"].SetString(input.especie);
        SetBirthDate(pet, input.datanascimento);
        pet["obs"].SetString(input.obs);
        pet["flagidoso"].SetString(input.flagidoso);
        pet["flagcardiaco"].SetString(input.flagcardiaco);
        pet["flaghepletico"].SetString(input.flaghepletico);
        pet["flagalergico"].SetString(input.flagalergico);
        pet["flagoutros"].SetString(input.flagoutros);
        pet["flaglesionado"].SetString(input.flaglesionado);
        pet["restricao"].SetString(input.restricao);
        pet["flagexcluido"].SetString("0");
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
