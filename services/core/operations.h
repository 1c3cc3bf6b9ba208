// The store operations behind the core routes, by route group. Every
// operation takes texts and returns its whole reply text (the routes that
// answer a fixed text say so); each opens its own database connection and
// frees it before returning.
#pragma once

#include <string>
#include <string_view>

#include "util/text_spool.h"
#include "util/money.h"

namespace zelto::core {

// ==== store pages
// Products, people and store pages: the banner, the app version, people and
// their company links, addresses by CEP, print layouts, product lookups by
// code, data collection, recent users, the product detail and its page,
// service rosters, today's remote releases and the pre-sales at the
// checkout. Every operation takes texts and returns its whole reply text.

std::string CoreHomePage();
std::string GetSystemVersion(std::string_view app);
std::string GetPerson(std::string_view id);
std::string GetPersonCompany(std::string_view pessoa, std::string_view empresa);
std::string GetAddressByCep(std::string_view cep);
std::string ListLayouts(std::string_view iddocumento);
std::string GetLayoutTemplate(std::string_view layout_id);
std::string FindProductByCode(std::string_view codigo);
std::string GetDataCollection(std::string_view codigo);
std::string GetRecentUsers();
std::string GetProductDetail(std::string_view produto_id);
std::string ProductDetailPage(std::string_view produto_id);
std::string GetServiceRoster(std::string_view data, std::string_view escalaservico_id, std::string_view empresa_id);
std::string GetTodaysRemoteReleases();
std::string GetPreSalesForCheckout();

// ==== credit
// Customer credit, gift vouchers and store credit: the credit limit, the
// balances, and the settlements a sale makes of them.

// The credit still available (0 for a blocked or unknown customer).
Money GetCustomerCreditLimit(std::string_view empresa_id, std::string_view pessoa_id);
// The limit as the route answers it: shortest decimal text in the regional format.
std::string CreditLimitText(Money limit);
std::string GetGiftVoucherCredit(std::string_view cupomvalepresente_id);
std::string GetCustomerCredit(std::string_view pessoa_id, std::string_view empresa_id);
// "Y" or "N|" and the message.
std::string ProcessGiftVoucher(std::string_view cupomvalepresente_id, std::string_view movimentosaida_id, Money valor);
std::string ProcessCreditVoucher(std::string_view pessoa_id, std::string_view empresa_id,
                                 std::string_view movimentosaida_id, Money valor);
// "valor" of the settlement routes: "," or "." as the decimal separator, no
// thousands separator; raises for a text that is no number (the 500 answer).
Money ParseVoucherAmount(std::string_view valor);

// ==== online presales
// Online pre-sales and invoicing, terminal status, generic table rows and
// the delivery platform's sign-in token. Every operation takes texts and
// returns its whole reply text (the routes that answer a fixed text say so).

std::string GetOnlinePreSales(std::string_view data, std::string_view prevenda_id, std::string_view empresa_id);
std::string GetPreSaleDetail(std::string_view id);
// "Y" once invoiced; "N|Pré-venda não encontrada" for an id that matches no pre-sale.
std::string InvoicePreSale(std::string_view prevenda_id, std::string_view documentocupom_id,
                           std::string_view numeroserie);
std::string GetTableRow(std::string_view tabela, std::string_view id);
void PostTableData(std::string_view jsondata, std::string_view tabela);
std::string GetRappiToken(std::string_view empresa_id);

// ==== promotions
// Flash promotions (`promocaorelampago`), discount coupons, gift vouchers,
// the CresceVendas integration rows and gift lists. Every operation takes
// texts and returns its whole reply text.

std::string GetFlashPromotions(std::string_view data, std::string_view promocaorelampago_id,
                               std::string_view empresa_id);
std::string GetFlashPromotionForPos(std::string_view codigo, std::string_view empresa_id, bool only_open);
std::string ClaimFlashPromotion(std::string_view codigo);
std::string SetFlashPromotionProcessed(std::string_view promocaorelampago_id);
std::string GetDiscountCoupon(std::string_view codigo);
std::string GetGiftVoucherCoupon(std::string_view codigo);
std::string GetCresceVendasIntegrations();
std::string GetGiftList(std::string_view codigo);

// ==== stock counts
// Stock counts and occurrences (`ocorrenciaproduto`): processing a count
// into the recount occurrence, recomputing an occurrence's stock, the
// occurrence and purchase-order lists, the occurrence page, the NF-e key,
// products by location and stock rows. Every operation takes texts and
// returns its whole reply text.

std::string ProcessStockCount(std::string_view id, std::string_view usuario_id);
std::string ProcessStockCountChecked(std::string_view id, std::string_view usuario_id);
std::string RecalculateOccurrenceStock(std::string_view id);
std::string GetOccurrences(std::string_view data, std::string_view ocorrenciaproduto_id, std::string_view empresa_id);
std::string GetOpenPurchaseOrders(std::string_view data, std::string_view pedidoentrada_id,
                                  std::string_view empresa_id);
std::string OccurrencePage(std::string_view id);
std::string GetOccurrenceInvoiceKey(std::string_view id);
std::string GetProductsByLocation(std::string_view localizacao_id);
SpooledText GetProductStock(std::string_view empresa_id, std::string_view estoque_id);

// ==== supplier files
// Supplier prices, pictures, uploads, the employee app's web bundle and the
// fiscal-note reports.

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
SpooledText ListCompanyProducts(std::string_view empresa_id);
// The reports take dates of eight digits (yyyymmdd) and answer "Erro: " and
// the message on any failure.
std::string IssuedInvoicesReport(std::string_view data_ini, std::string_view data_fim);
std::string ReceivedInvoicesReport(std::string_view data_ini, std::string_view data_fim);

}  // namespace zelto::core
