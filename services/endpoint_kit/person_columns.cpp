/*
 * Holds the person column list once and derives from it, on first use, the select list that puts
 * each name behind the alias "p." with ", " between them. Both functions hand out references to
 * function-local statics, so every caller shares one vector and one text. Because the text is
 * built from the vector, the two always agree in names and order.
 */
#include "services/endpoint_kit/person_columns.h"

namespace zelto {

const std::vector<std::string_view>& PersonColumnNames() {
    // The names are views of string literals, which live for the whole program, so the vector
    // copies no text and its views never dangle.
    static const std::vector<std::string_view> names = {

    "pessoa_id", "codigo", "nome", "flagtipopessoa", "razaosocial", "cnpj", "inscricaoestadual",
    "inscricaomunicipal", "cpf", "rg", "endereco", "endereconumero", "enderecocomplemento", "enderecocep",
    "enderecobairro", "uf", "nomecontato", "emailcontato", "telefone", "telefonecontato", "datacadastro",
    "dataalteracao", "flagempresa", "flagcliente", "flagfornecedor", "flagfabricante", "flagfuncionario",
    "flagtransportadora", "flagvendedor", "flagadministradoraconvenio", "imagem_id", "cidade_id", "tabelapreco_id",
    "formapagamento_id", "grupotributariopessoa_id", "regimetributario_id", "apelido", "flagativo", "rede_id",
    "banco_id", "agencia", "agencia_digito", "distancia", "duracao", "duracao_desc", "distancia_desc", "conta",
    "conta_digito", "flagfaturamentomatriz", "faturamento_pessoa_id", "vendedor_pessoa_id", "flagmatriz",
    "contratocobranca_id", "mensagemfiscal_id", "flagexcluido", "condicaopagamento_id", "flagbloqueado",
    "motivobloqueio", "diasvencimentoboleto", "datanascimento", "grupopessoapiscofins_id", "planodeconta_id",
    "centrodecusto_id", "comissaoplano_id", "fidelidadeplano_id", "integracao_id", "flagpermitedevolucao",
    "flagmotivodemissao", "sexo", "flagconcorrente", "perfil_complemento_jardinagem", "perfil_complemento_aquarismo",
    "matriz_pessoa_id", "flagtipofornecedor", "profissao", "turnocolaborador_id", "cargocolaborador_id",
    "colaboradorempresa_id", "flagdemissao"
    };
    return names;
}

const std::string& PersonColumns() {
    // Built once by an immediately invoked lambda, and C++ runs a local static's initialisation
    // once even under concurrent first calls. For example, "pessoa_id" and "codigo" give
    // "p.pessoa_id, p.codigo", because the separator goes before every name but the first.
    static const std::string columns = [] {
        std::string text;
        for (std::string_view name : PersonColumnNames()) {
            if (!text.empty()) text += ", ";
            text += "p.";
            text += name;
        }
        return text;
    }();
    return columns;
}

}  // namespace zelto
