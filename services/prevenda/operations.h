// The pre-sale app's operations. Each opens its own database connection and
// frees it and its datasets on every path. The writes' routes admit a token
// of a login made today only (route table); the writes return the empty text
// when done, or the failure text.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "util/text_spool.h"
#include "data/session/connection.h"

namespace zelto::prevenda {

// ---- reads ----
// The token's `usuario_id` (empty when no row).
std::string GetTokenUserId(std::string_view token, Connection& connection);
// True when a desktop session on another connection holds the pre-sale open.
bool FindPreSaleLock(std::string_view prevenda_id, Connection& connection);
std::string ListPreSales(std::string_view token);
// The "prevenda" and "prevendaproduto" envelope, or the failure's message.
std::string GetPreSale(std::string_view prevenda_id);
std::string SearchProductSummary(std::string_view busca);
// Every product summary for sale (dataset "produto").
SpooledText ListProductSummaries();
std::string ListPriceTables();
// By id, phone, CPF or CNPJ (one text).
std::string FindCustomer(std::string_view text);

// ---- writes ----
struct CustomerInput {
    std::string cpf, nome, telefone, cep, endereco, endereconumero, complemento, bairro, codigocidade, email;
};
struct PetInput {
    std::string nome, datanascimento, especie, animalraca_id, flagidoso, flaglesionado, flagcardiaco, flaghepletico,
        flagalergico, flagoutros, obs, animal_id, pessoa_id, restricao;
};

std::string CreatePreSale(std::string_view token, std::string_view cpf, std::string_view nome,
                          std::string_view telefone, std::string_view pessoa_id, std::string_view tabelapreco_id);
std::string UpdatePreSaleCustomer(std::string_view cpf, std::string_view nome, std::string_view telefone,
                                  std::string_view pessoa_id, std::string_view prevenda_id);
// The posted body's members as the writes take them (a missing member is empty).
CustomerInput CustomerOf(const nlohmann::ordered_json& body);
PetInput PetOf(const nlohmann::ordered_json& body);
std::string SaveCustomer(const CustomerInput& customer);
// The JSON body: "prevenda_id", "produto_id", "quantidade" (a number),
// "vendedor_pessoa_id", "animal_id".
std::string AddPreSaleItem(std::string_view token, std::string_view body);
// The JSON body: "prevenda_id", "prevendaproduto_id".
std::string RemovePreSaleItem(std::string_view body);
std::string SavePet(const PetInput& pet);

// ---- closing, orders, receipts ----
// The boolean status reply text.
std::string ClosePreSale(std::string_view prevenda_id);
// The boolean status reply text, or the empty text.
std::string GeneratePreSaleOrder(std::string_view prevenda_id);
// The receipt text (32 columns, CR LF).
std::string BuildPreSaleReceipt(std::string_view prevenda_id);
// Queues the receipt on the store's printer: empty when queued, else the
// failure text ("Pré-Venda não encontrada").
std::string QueuePreSalePrint(std::string_view prevenda_id);

}  // namespace zelto::prevenda
