// What the pre-sale write tests share: calls that post a JSON body with a
// token and read the boolean status reply, and rows of their own (ids that
// start with "W-"), put in before each test and taken out after it.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tests/services/prevenda/prevenda_test_support.h"

namespace zelto::test {

// The boolean status reply of a write, read back.
struct WriteReply {
    bool success = false;
    std::string message;
};

inline constexpr const char* kDoneText = "Ação efetuada com sucesso";

class PreSaleWriteTest : public PreSaleTest {
protected:
    // Products of the tests (price table TP1 of company E1): W-PR4 at 4.00,
    // W-PR5 at 5.00 in price table W-TP2 only, W-SRV a service at 40.00.
    void SetUp() override;
    // Removes every row whose id (or marker) starts with "W-".
    void TearDown() override;

    // Posts `body` to "/zelto/prevenda/" + `route` with the token; the reply
    // must be a 200 boolean status reply.
    static WriteReply Write(std::string_view route, std::string_view body, std::string_view token = "TOK-ANA");

    // A pre-sale of company E1 for user U-ANA, with `columns` = `values`
    // added to the insert (", flagpermitefaturar" / ", '1'").
    static void InsertPreSale(const std::string& id, const std::string& columns = "",
                              const std::string& values = "");
    // An item of a pre-sale: quantity times unit price.
    static void InsertItem(const std::string& id, const std::string& prevenda_id, int numeroitem,
                           const std::string& produto_id, const std::string& quantidade,
                           const std::string& preco);
    // The id of the one pre-sale whose nomepessoa is `nome`.
    static std::string PreSaleNamed(const std::string& nome);
    // Header and items of a pre-sale as one text, to show that nothing changed.
    static std::string PreSaleState(const std::string& id);
};

inline void PreSaleWriteTest::SetUp() {
    TearDown();
    Sql("insert into produto (produto_id, codigo, nome, unidademedida_id, flagservico, precocustomedio, flagexcluido)"
        " values ('W-PR4', 'W4', 'Ração 4 kg', 'UN', '0', 2.5, '0'), ('W-PR5', 'W5', 'Coleira', 'UN', null, 1, '0'),"
        " ('W-SRV', 'WS', 'Banho e tosa', 'UN', '1', 0, '0')");
    Sql("insert into produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal, datacadastro)"
        " values ('W-PT1', 'W-PR4', 'TP1', 4, '2024-01-01'), ('W-PT2', 'W-PR5', 'W-TP2', 5, '2024-01-01'),"
        " ('W-PT3', 'W-SRV', 'TP1', 40, '2024-01-01'), ('W-PT4', 'W-PR4', 'W-TP2', 4.5, '2024-01-01')");
}

inline void PreSaleWriteTest::TearDown() {
    Sql("delete from prevendaproduto where prevenda_id like 'W-%' or prevenda_id in"
        " (select prevenda_id from prevenda where nomepessoa like 'W-%')");
    Sql("delete from prevenda where prevenda_id like 'W-%' or nomepessoa like 'W-%'");
    Sql("delete from produtotabelapreco where produtotabelapreco_id like 'W-%'");
    Sql("delete from produtotabelaprecoempresa where produtotabelaprecoempresa_id like 'W-%'");
    Sql("delete from produto where produto_id like 'W-%'");
    Sql("delete from usuariosessaoregistro where tabela = 'prevenda' and id like 'W-%'");
}

inline WriteReply PreSaleWriteTest::Write(std::string_view route, std::string_view body, std::string_view token) {
    const HttpAnswer answer =
        Post("/zelto/prevenda/" + std::string(route), "auth-token: " + std::string(token) + "\r\n", body);
    EXPECT_EQ(answer.status, 200) << answer.body;
    WriteReply reply;
    try {
        const auto json = nlohmann::json::parse(answer.body);
        reply.success = json.at("success").get<bool>();
        reply.message = json.at("message").get<std::string>();
    } catch (const std::exception&) {
        ADD_FAILURE() << "not a status reply: " << answer.body;
    }
    return reply;
}

inline void PreSaleWriteTest::InsertPreSale(const std::string& id, const std::string& columns, const std::string& values) {
    Sql("insert into prevenda (prevenda_id, numero, datahora, data, empresa_id, usuario_id, tabelapreco_id, nomepessoa,"
        " valortotal, valorsubtotal, flagexcluido" + columns + ") values ('" + id + "', '" + id +
        "', now(), curdate(), 'E1', 'U-ANA', 'TP1', 'Cliente', 0, 0, '0'" + values + ")");
}

inline void PreSaleWriteTest::InsertItem(const std::string& id, const std::string& prevenda_id, int numeroitem,
                                  const std::string& produto_id, const std::string& quantidade,
                                  const std::string& preco) {
    Sql("insert into prevendaproduto (prevendaproduto_id, prevenda_id, produto_id, numeroitem, quantidade,"
        " valorunitario, valortotal) values ('" + id + "', '" + prevenda_id + "', '" + produto_id + "', " +
        std::to_string(numeroitem) + ", " + quantidade + ", " + preco + ", " + quantidade + " * " + preco + ")");
    Sql("update prevenda set valortotal = valortotal + " + quantidade + " * " + preco +
        ", valorsubtotal = valorsubtotal + " + quantidade + " * " + preco + " where prevenda_id = '" + prevenda_id +
        "'");
}

inline std::string PreSaleWriteTest::PreSaleNamed(const std::string& nome) {
    EXPECT_EQ(Scalar("select count(*) from prevenda where nomepessoa = '" + nome + "'"), "1");
    return Scalar("select prevenda_id from prevenda where nomepessoa = '" + nome + "'");
}

inline std::string PreSaleWriteTest::PreSaleState(const std::string& id) {
    const std::string quoted = "'" + id + "'";
    return Scalar("select concat_ws('|', (select concat_ws(',', cpf, nomepessoa, telefone, pessoa_id, valortotal,"
                  " valorsubtotal, flagservico, dataalterado) from prevenda where prevenda_id = " + quoted +
                  "), (select group_concat(concat_ws(',', prevendaproduto_id, numeroitem, quantidade, valortotal)"
                  " order by numeroitem) from prevendaproduto where prevenda_id = " + quoted + "))");
}

}  // namespace zelto::test
