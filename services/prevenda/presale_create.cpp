// Opening a pre-sale for the token's user and naming its customer.
#include "data/session/query.h"
#include "data/saver/row_state_saver.h"
#include "data/saver/sequence.h"
#include "services/endpoint_kit/edge_values.h"
#include "services/prevenda/operations.h"
#include "services/prevenda/presale_lock.h"
#include "services/prevenda/write_transaction.h"
#include "services/prevenda/writes_sql.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::prevenda {

namespace {

constexpr int kNumberDigits = 6;
// This route's own text for a pre-sale it cannot find; the app shows it as is.
constexpr std::string_view kCustomerPreSaleNotFound = "Pre-venda não encontrada";

// `prevenda.cpf` holds a CPF or a punctuated CNPJ.
constexpr size_t kCpfWidth = 18;

// A text as a saved row stores it: blanks and control characters at both
// ends trimmed, the saver's rule, so a padded CPF or person id still matches
// its lookups.
std::string SavedForm(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return std::string(text.substr(begin, end - begin));
}

// The customer's keys as they will be stored; a key that does not fit its
// column is refused (cut, it would name another customer). Empty when both fit.
std::string CustomerKeyRefusal(std::string_view cpf, std::string_view pessoa_id) {
    if (!KeyFits(cpf, kCpfWidth)) return KeyTooWideText("cpf", cpf, kCpfWidth);
    if (!KeyFits(pessoa_id, kIdWidth)) return KeyTooWideText("pessoa_id", pessoa_id, kIdWidth);
    return {};
}

std::string FirstValue(DataSet& rows, std::string_view field) {
    rows.First();
    return rows.IsEmpty() ? std::string() : rows[field].AsString();
}

}  // namespace

std::string CreatePreSale(std::string_view token, std::string_view cpf, std::string_view nome,
                          std::string_view telefone, std::string_view pessoa_id, std::string_view tabelapreco_id) {
    if (std::string refusal = CustomerKeyRefusal(SavedForm(cpf), SavedForm(pessoa_id)); !refusal.empty())
        return refusal;
    if (!KeyFits(SavedForm(tabelapreco_id), kIdWidth))
        return KeyTooWideText("tabelapreco_id", SavedForm(tabelapreco_id), kIdWidth);

    auto connection = NewDatabaseConnection();
    const std::string empresa_id = SessionContext(token, "empresa_id");
    const std::string usuario_id = GetTokenUserId(token, *connection);
    DataSet user, company, header;
    OpenQuery(user, UserPersonSql(usuario_id), connection.get());
    OpenQuery(company, CompanySql(empresa_id), connection.get());
    OpenQuery(header, kEmptyPreSaleSql, connection.get());

    const DateTime now = DateTime::Now();
    header.Append();
    header["prevenda_id"].SetString(NewGuidKey());
    header["datahora"].SetDateTime(now);
    header["data"].SetDateTime(now.DatePart());
    header["empresa_id"].SetString(empresa_id);
    header["estoque_id"].SetString(FirstValue(company, "estoque_id"));
    header["tabelapreco_id"].SetString(tabelapreco_id.empty() ? FirstValue(company, "tabelapreco_id")
                                                              : std::string(tabelapreco_id));
    header["valortotal"].SetMoney(Money());
    header["valorsubtotal"].SetMoney(Money());
    header["cpf"].SetString(cpf);
    header["nomepessoa"].SetString(nome);
    header["telefone"].SetString(telefone);
    header["pessoa_id"].SetString(pessoa_id);
    header["usuario_id"].SetString(usuario_id);
    header["vendedor_pessoa_id"].SetString(FirstValue(user, "pessoa_id"));
    header.Post();

    // The number is drawn in the transaction that writes the pre-sale: a
    // failed write leaves no gap, and two pre-sales never share a number.
    return RunWriteTransaction(*connection, [&] {
        const std::string numero = NextSequenceValue("prevenda", "numero", kNumberDigits, connection.get());
        header.Edit();
        header["numero"].SetString(numero);
        header.Post();
        SaveDataSetToTable(header, "prevenda", false, connection.get(), true, false);
    });
}

std::string UpdatePreSaleCustomer(std::string_view cpf, std::string_view nome, std::string_view telefone,
                                  std::string_view pessoa_id, std::string_view prevenda_id) {
    // Stored as a saved row stores them, as "novopedido" stores them.
    const std::string saved_cpf = SavedForm(cpf), saved_nome = SavedForm(nome), saved_telefone = SavedForm(telefone),
                      saved_pessoa_id = SavedForm(pessoa_id);
    if (std::string refusal = CustomerKeyRefusal(saved_cpf, saved_pessoa_id); !refusal.empty()) return refusal;
    const PreSaleCustomer customer{saved_cpf, saved_nome, saved_telefone, saved_pessoa_id};

    auto connection = NewDatabaseConnection();
    LockedPreSale presale(*connection, prevenda_id);
    if (!presale.Found()) return std::string(kCustomerPreSaleNotFound);
    if (std::string refusal = presale.ChangeRefusal(); !refusal.empty()) return refusal;
    // Only the customer's columns are written: the totals and flags stay as
    // the other writers left them.
    const std::string id = presale.Header()["prevenda_id"].AsString();
    return RunWriteTransaction(*connection, [&] {
        ExecuteSQL(SetPreSaleCustomerSql(id, customer), connection.get());
    });
}

}  // namespace zelto::prevenda
