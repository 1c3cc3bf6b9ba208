/*
 * Builds the SQL texts declared in supplier_files_sql.h: a stored picture, a person's name by
 * CNPJ, the supplier price list, the partner people, a company's product stock settings and the
 * two fiscal-note reports. Each outside value goes through SqlQuoted before it is joined into the
 * text, and the two fixed statements are string_view constants. IsReportDate is a separate check
 * that callers can run on report dates. The report builders quote whatever dates they receive and
 * do not check them.
 */
#include "services/core/supplier_files_sql.h"

#include <algorithm>

#include "data/dataset/sql_literals.h"
#include "services/endpoint_kit/person_columns.h"
#include "services/core/store_pages_sql.h"

namespace zelto::core {

std::string StoredPictureSql(std::string_view imagem_id) {
    return "select imagem_id, imagem from imagem where imagem_id = " + SqlQuoted(imagem_id);
}

std::string PersonNameByCnpjSql(std::string_view cnpj) {
    return "SELECT nome FROM pessoa WHERE cnpj = " + SqlQuoted(cnpj) + " ; ";
}

// The unqualified flagexcluido can only mean usuario's column, since usuario is the one table in
// the statement.
const std::string_view kPrivilegedUsersSql =
    " SELECT u.usuario_id, u.nome FROM usuario u WHERE u.flagprivilegiado = 1 and coalesce(flagexcluido, 0) = 0; ";

// (1<>1) is false for every row, so the result has all of notificacao's columns and no rows, ready
// for new rows to be appended and saved.
const std::string_view kNoticeShapeSql = " select * from notificacao where (1<>1); ";

// COALESCE gives the last change date, or the creation date for a price that was never changed.
// "order by 2" sorts by the second selected column, ean_tributavel.
std::string SupplierPricesSql(std::string_view cnpj_fornecedor) {
    return " select pe.nome nome_fornecedor, prod.eantributavel ean_tributavel, prod.nome nome_produto,"
           " pp.precofinal preco_final, COALESCE(pp.dataalterado, pp.datacadastro) data_alteracao,"
           " prod.flagdescontinuado flag_descontinuado"
           " from produtotabelapreco pp"
           " inner join produto prod on (prod.produto_id = pp.produto_id)"
           " inner join pessoa pe on (pe.pessoa_id = prod.fornecedor_pessoa_id)"
           " inner join configuracao conf on (conf.valor = pp.tabelapreco_id)"
           " where pe.cnpj = " +
           SqlQuoted(cnpj_fornecedor) +
           " and conf.nome = 'EST_TABPRECOPADRAO'"
           " and COALESCE(prod.flagexcluido, 0) = 0"
           " and prod.eantributavel is not null"
           " order by 2";
}

// PersonColumns() supplies the shared person column list, and flagtransportadorpdv is added after
// it. A person with any one of the five flags set is listed.
std::string PartnerPeopleSql() {
    return "select " + PersonColumns() +
           ", p.flagtransportadorpdv from pessoa p where coalesce(flagexcluido,0)=0 and (p.flagempresa = 1 or "
           "p.flagfornecedor = 1 or p.flagvendedor = 1 or p.flagfuncionario = 1 or p.flagtransportadora = 1)";
}

// The closing "not (...)" drops a product only when both parts hold. For example, discontinued "1"
// with initial stock 0.00 is left out, while discontinued "1" with stock 5 is kept, and so is a
// product that is not discontinued and has no stock.
std::string CompanyProductsSql(std::string_view empresa_id) {
    return "select p.empresa_id, p.produto_id, p.produtoempresa_id, p.dataultimavenda, p.estoqueinicial, p.flagativo,"
           " p.estoqueminimo, p.estoqueseguranca, p.classificacaoabc, p.estoquepontopedido, p.estoquemaximo"
           " from produtoempresa p"
           " inner join produto pr on (pr.produto_id = p.produto_id)"
           " inner join empresa e on (e.empresa_id = p.empresa_id)"
           " inner join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " where coalesce(p.flagexcluido,0)=0 and coalesce(pr.flagexcluido,0)=0"
           " and coalesce(e.flagexcluido,0)=0 and coalesce(pe.flagexcluido,0)=0"
           " and not ((coalesce(pr.flagdescontinuado,\"0\")=\"1\" and coalesce(p.estoqueinicial,0.00)<=\"0\"))"
           " and p.empresa_id = " +
           SqlQuoted(empresa_id);
}

// Only the length and the ASCII digits are checked, so "20240131" passes and "2024-01-31" fails.
// Month and day ranges are left to the database.
bool IsReportDate(std::string_view date) {
    return date.size() == 8 && std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The two halves of the union all line up by position: empresa_id, name, cnpj, model, documents,
// cancelled, date, voided. Any column added to one half must be added at the same place in the
// other. Example: for one company, day and model, 3 documents, 1 of them with code 101, plus 2
// voided numbers, give total_emitido 3, total_cancelado 1, total_inutilizadas 2 and
// total_chaves_emitidas 6.
std::string IssuedInvoicesSql(std::string_view data_ini, std::string_view data_fim) {
    const std::string between = " between " + SqlQuoted(data_ini) + " and " + SqlQuoted(data_fim);
    // The names come from the group's one company, so max() only satisfies
    // ONLY_FULL_GROUP_BY; a cancelled document counts among the issued ones
    // and again among the cancelled ones, as each used a key.
    return "select max(empresa_nome) empresa_nome, max(em_cnpj) em_cnpj, dt_doc data_documento, modelo,"
           " sum(qtde_notas) total_emitido, sum(qtde_notas_canceladas) total_cancelado,"
           " sum(qtde_inutilizadas) total_inutilizadas,"
           " sum(qtde_notas + qtde_notas_canceladas + qtde_inutilizadas) total_chaves_emitidas"
           " from (select d.empresa_id, max(e.empresa_nome) empresa_nome, max(d.em_cnpj) em_cnpj, d.cod_mod modelo,"
           " COUNT(d.empresa_id) qtde_notas, sum(if(d.codigoretorno = '101', 1, 0)) qtde_notas_canceladas,"
           " d.dt_doc, 0 qtde_inutilizadas"
           " from documentonfe d left join empresa e on (e.empresa_id = d.empresa_id)"
           " where d.dt_doc" +
           between +
           " and d.codigoretorno IN ('100','101','150')"
           " group by d.empresa_id, d.dt_doc, d.cod_mod"
           " union all"
           " select di.empresa_id, max(e.empresa_nome) empresa_nome, max(p.cnpj) em_cnpj, di.modelo, 0, 0,"
           " DATE(di.datahoraretorno) dt_doc, COUNT(di.empresa_id) qtde_inutilizadas"
           " from documentonfeinutilizacao di left join empresa e on (e.empresa_id = di.empresa_id)"
           " left join pessoa p on (p.pessoa_id = e.pessoa_id)"
           " where DATE(di.datahoraretorno)" +
           between +
           " and di.xmlretorno IS NOT NULL and coalesce(di.flagexcluido, '0') <> '1'"
           " group by di.empresa_id, DATE(di.datahoraretorno), di.modelo) t"
           " group by empresa_id, dt_doc, modelo order by empresa_nome, dt_doc, modelo";
}

// The left joins keep documents with no company or no matching persons. Their company name becomes
// '' through COALESCE, so they sort first, while the issuer and recipient names stay null.
std::string ReceivedInvoicesSql(std::string_view data_ini, std::string_view data_fim) {
    return "select COALESCE(pe.nome, '') empresa_nome, d.dest_cnpj cnpj_empresa, d.dt_doc data_emissao,"
           " d.cod_mod modelo_xml, d.chv_nfe chave, DATE(d.dt_e_s) data_escrituracao,"
           " DATE(d.datacadastro) data_download_documento, p_emit.nome nome_emitente, p_dest.nome nome_destinatario"
           " from documentonferecebido d left join empresa e on (e.empresa_id = d.empresa_id)"
           " left join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " left join pessoa p_emit on (p_emit.pessoa_id = d.pessoa_emitente_id)"
           " left join pessoa p_dest on (p_dest.pessoa_id = d.pessoa_destinatario_id)"
           " where d.dt_doc between " +
           SqlQuoted(data_ini) + " and " + SqlQuoted(data_fim) +
           " and COALESCE(d.flagprocessado,0) = 1 and COALESCE(d.flagexcluido, 0) <> 1"
           " order by empresa_nome, d.dt_doc";
}

}  // namespace zelto::core
