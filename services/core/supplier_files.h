// Supplier prices, pictures, uploads, the employee app's web bundle and the
// fiscal-note reports.
#pragma once

#include <string>
#include <string_view>

namespace zelto::core {

// Route "upload64file": decodes `arquivo` (Base64) into upload/<tabela>/<nomearquivo>
// under the program folder, replacing an older file; raises for a table or
// file name that is not plain (the 500 answer).
void UploadBase64File(std::string_view arquivo, std::string_view nomearquivo, std::string_view tabela);
// Downloads the employee app's web bundle from the update server (setting
// ZELTO_UPDATE_SERVER) and, once it unpacks whole, replaces the files of the
// static web root with it; a failed download or a broken bundle raises and
// leaves the web root as it was.
void InstallJobBundle();
// The employee app's page in the app store (route "zeltojobinstall" redirects there).
std::string JobAppStoreAddress();
// The picture column as it is stored (bytes).
std::string GetPictureText(std::string_view imagem_id);
std::string ExternalPriceQuery(std::string_view cnpj_empresa, std::string_view cnpj_fornecedor);
std::string ListPartnerPeople();
std::string ListCompanyProducts(std::string_view empresa_id);
// The reports take dates of eight digits (yyyymmdd) and answer "Erro: " and
// the message on any failure.
std::string IssuedInvoicesReport(std::string_view data_ini, std::string_view data_fim);
std::string ReceivedInvoicesReport(std::string_view data_ini, std::string_view data_fim);

}  // namespace zelto::core
