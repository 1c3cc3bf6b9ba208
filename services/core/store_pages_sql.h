// The SQL of the product, people and store-page lookups, as the routes run
// it. Every outside value is quoted here; the tests and the benchmark's raw
// client run these very texts.
#pragma once

#include <string>
#include <string_view>

#include "util/datetime.h"

namespace zelto::core {

// The newest version row of an app: first its id (a null `id` without one),
// then the row of that id ("" finds none).
std::string SystemVersionIdSql(std::string_view app);
std::string SystemVersionSql(std::string_view id);

// A person not deleted, by id, CPF or CNPJ.
std::string PersonSql(std::string_view id);
std::string PersonCompanySql(std::string_view pessoa, std::string_view empresa);
// The CEP as given: no digit cleaning.
std::string AddressByCepSql(std::string_view cep);
// Every layout when `iddocumento` is empty.
std::string LayoutsSql(std::string_view iddocumento);
std::string LayoutTemplateSql(std::string_view layout_id);

// A product not deleted whose code or tax barcode is `codigo` (quantity 1),
// then, when there is none, whose packaging barcode is (the packaging's
// quantity, its complement after the name).
std::string ProductByCodeSql(std::string_view codigo);
std::string ProductByPackagingSql(std::string_view codigo);
// One row per item of the data collection with this code.
std::string DataCollectionSql(std::string_view codigo);

// Users (u.*, not deleted) and their persons created or changed after
// `threshold` (midnight of that day), or whose person was created after it.
std::string RecentUsersSql(DateTime threshold);
std::string RecentUserPersonsSql(DateTime threshold);

// The product detail's four datasets.
std::string ProductRowSql(std::string_view produto_id);
std::string ProductStockRowsSql(std::string_view produto_id);
std::string ProductPicturesSql(std::string_view produto_id);
std::string ProductCompanyStocksSql(std::string_view produto_id);

// The product page: the product, and its stock per branch over the stocks
// coded '01'.
std::string ProductPageSql(std::string_view produto_id);
std::string ProductPageStocksSql(std::string_view produto_id);

// Rosters and their people, each filter only when given (the date when it is
// one: midnight of that day on).
std::string ServiceRostersSql(DateTime date, std::string_view escalaservico_id, std::string_view empresa_id);
std::string ServiceRosterPeopleSql(DateTime date, std::string_view escalaservico_id, std::string_view empresa_id);

// Remote release requests from midnight today (database time) on.
std::string TodaysRemoteReleasesSql();
// Pre-sales waiting at the checkout, by number.
std::string PreSalesForCheckoutSql();

}  // namespace zelto::core
