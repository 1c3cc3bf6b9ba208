// A product's page for a browser at the store: code and name, the picture,
// the stock per branch, remarks and uses. Every value from the database is
// escaped where it lands, so a name with markup shows as text.
#include "data/json/html_page.h"
#include "data/session/query.h"
#include "services/core/operations.h"
#include "services/core/store_pages_sql.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::core {

namespace {

std::string Cell(DataSet& rows, std::string_view field) { return HtmlEscape(rows.FieldByName(field).AsString()); }

std::string StockTable(DataSet& stocks) {
    std::string table =
        "<table width=\"100%\" border=\"1\"><tr>"
        "<td width=\"70%\" align=\"left\" style=\"font-size:20px\">Filial</td>"
        "<td width=\"30%\" align=\"left\" style=\"font-size:20px\">Estoque</td></tr>";
    for (stocks.First(); !stocks.Eof(); stocks.Next())
        table += "<tr><td>" + Cell(stocks, "Filial") + "</td><td>" + Cell(stocks, "Estoque") + "</td></tr>";
    return table + "</table>";
}

}  // namespace

std::string ProductDetailPage(std::string_view produto_id) {
    auto connection = NewDatabaseConnection();
    DataSet product = QueryToDataSet(ProductPageSql(produto_id), connection.get());
    DataSet stocks = QueryToDataSet(ProductPageStocksSql(produto_id), connection.get());
    product.First();
    const std::string image_id = product.FieldByName("imagem_id").AsString();
    // The page points at the picture cache whether or not the file could be
    // written: a product without a picture shows a broken image, not an error.
    EnsureImageCached(image_id, *connection);
    connection.reset();

    std::string page = HtmlPageHead("Produto") + "<body>";
    page += "<div class=\"table-responsive\"><table align=\"center\" width=\"100%\" border=\"0\">";
    page += "<tr><td colspan=\"2\" align=\"center\" style=\"font-size:36px\">" + Cell(product, "codigo") + " - " +
            Cell(product, "nome") + "</td></tr>";
    page += "<tr><td><img src=\"../../public/img/" + HtmlEscape(image_id) +
            ".jpg\" width=\"600\" height=\"342\"></td><td valign=\"top\">" + StockTable(stocks) + "</td></tr>";
    page += "<tr><td>" + Cell(product, "observacao") + "</td><td>" + Cell(product, "aplicacao") + "</td></tr>";
    page += "</table></div>";
    page += HtmlPageScriptsAndEnd();
    return page;
}

}  // namespace zelto::core
