// What the tests of a pre-sale's last steps share (closing, the order copy,
// the receipt and its print request): rows of their own, whose ids start
// with "CL-", put in by each test and taken out after it; the calls of the
// four routes; and the receipt with its clock line set aside.
#pragma once

#include <regex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tests/services/prevenda/prevenda_test_support.h"
#include "util/text_format.h"

namespace zelto::test {

class ClosingTest : public PreSaleTest {
protected:
    using json = nlohmann::ordered_json;

    // Receipts are compared with the decimal comma of the store's machines.
    void SetUp() override {
        SetRegionalDecimalSeparator(',');
        RemoveRows();
    }
    void TearDown() override {
        RemoveRows();
        SetRegionalDecimalSeparator('\0');
    }

    static void RemoveRows() {
        Sql("delete from usuariosessao where usuariosessao_id in"
            " (select usuariosessao_id from usuariosessaoregistro where id like 'CL-%');"
            "delete from usuariosessaoregistro where id like 'CL-%';"
            "delete from prevendaproduto where prevendaproduto_id like 'CL-%' or prevenda_id like 'CL-%';"
            "delete from prevenda where prevenda_id like 'CL-%';"
            "delete from pedidoproduto where pedidoproduto_id like 'CL-%' or pedido_id like 'CL-%';"
            "delete from pedido where pedido_id like 'CL-%';"
            "delete from filaimpressaodocumento where id like 'CL-%'");
    }

    // A pre-sale of company E1 made by U-ANA (seller P-ANA), number `numero`,
    // for "Maria", with `columns` = `values` added to the insert
    // (", flagpermitefaturar" / ", '1'").
    static void InsertPreSale(const std::string& id, const std::string& numero, const std::string& valortotal,
                              const std::string& columns = "", const std::string& values = "") {
        Sql("insert into prevenda (prevenda_id, numero, data, datahora, empresa_id, estoque_id, tabelapreco_id,"
            " pessoa_id, usuario_id, vendedor_pessoa_id, nomepessoa, cpf, telefone, valortotal, valorsubtotal,"
            " flagservico, flagexcluido" + columns + ") values ('" + id + "', '" + numero +
            "', '2025-03-10', '2025-03-10 10:11:12', 'E1', 'EST1', 'TP1', 'P-CAI', 'U-ANA', 'P-ANA', 'Maria',"
            " '12345678909', '11955550005', " + valortotal + ", " + valortotal + ", '0', '0'" + values + ")");
    }

    // An item: `quantidade` x `valorunitario` = `valortotal`; its own code
    // column holds "ITEM", so a test sees which code a reply took.
    static void InsertItem(const std::string& id, const std::string& prevenda_id, int numeroitem,
                           const std::string& produto_id, const std::string& nome, const std::string& quantidade,
                           const std::string& valorunitario, const std::string& valortotal,
                           const std::string& flagcancelado = "null") {
        Sql("insert into prevendaproduto (prevendaproduto_id, prevenda_id, produto_id, numeroitem, codigoproduto,"
            " nomeproduto, quantidade, valorunitario, valorunitariotabela, valortotal, vendedor_pessoa_id,"
            " flagcancelado) values ('" + id + "', '" + prevenda_id + "', '" + produto_id + "', " +
            std::to_string(numeroitem) + ", 'ITEM', '" + nome + "', " + quantidade + ", " + valorunitario + ", " +
            valorunitario + ", " + valortotal + ", 'P-BRU', " + flagcancelado + ")");
    }

    static HttpAnswer PostWithToken(const std::string& route, const std::string& token) {
        return Post("/zelto/prevenda/" + route, "auth-token: " + token + "\r\n", "");
    }
    // The answer of "finalizar/{id}" or "gerarpedido/{id}", checked to be a 200 UTF-8 text.
    static std::string Close(const std::string& id, const std::string& token = "TOK-ANA") {
        return Checked(PostWithToken("finalizar/" + id, token));
    }
    static std::string CopyToOrder(const std::string& id, const std::string& token = "TOK-ANA") {
        return Checked(PostWithToken("gerarpedido/" + id, token));
    }
    static std::string Receipt(const std::string& id) { return Checked(Get("/zelto/prevenda/impressao/" + id, "")); }
    static std::string QueuePrint(const std::string& id) {
        return Checked(Get("/zelto/prevenda/impressaocompleta/" + id, ""));
    }

    static std::string Checked(const HttpAnswer& answer) {
        EXPECT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8");
        return answer.body;
    }

    // The boolean status reply's text for (false, `message`).
    static std::string Refusal(std::string_view message) {
        return json{{"success", false}, {"message", std::string(message)}}.dump(-1, ' ', true);
    }

    // The receipt with its date line replaced by "DATA: <now>", checked to
    // be there in its format.
    static std::string WithoutDate(const std::string& receipt) {
        static const std::regex date("DATA: \\d\\d/\\d\\d/\\d\\d\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n");
        EXPECT_TRUE(std::regex_search(receipt, date)) << receipt;
        return std::regex_replace(receipt, date, "DATA: <now>\r\n");
    }
    // The receipt inside a (true, receipt) reply, date set aside.
    static std::string ReceiptOf(const std::string& reply) {
        const json parsed = json::parse(reply);
        EXPECT_EQ(parsed["success"], true) << reply;
        return WithoutDate(parsed["message"].get<std::string>());
    }
};

}  // namespace zelto::test
