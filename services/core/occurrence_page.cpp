// An occurrence as a web page: its number, purpose and person as headings
// and its items by product name. Every value is escaped: names and notes are
// typed in by people and must never become markup.
#include "data/json/html_page.h"
#include "data/session/query.h"
#include "services/core/operations.h"
#include "services/core/stock_counts_sql.h"

namespace zelto::core {

namespace {

// The header's value as text; a deleted (or unknown) occurrence has no row
// and shows empty headings.
std::string HeaderText(DataSet& header, std::string_view field) {
    return header.IsEmpty() ? std::string() : HtmlEscape(header[field].AsString());
}

}  // namespace

std::string OccurrencePage(std::string_view id) {
    auto connection = NewDatabaseConnection();
    DataSet header, items;
    OpenQuery(header, OccurrencePageHeaderSql(id), connection.get());
    OpenQuery(items, OccurrencePageItemsSql(id), connection.get());
    header.First();

    std::string page = HtmlPageHead("Produto") + "<body><div class=\"table-responsive\">";
    page += "<h2>" + HeaderText(header, "numero") + "</h2><br>";
    page += "<h3>" + HeaderText(header, "nome_finalidade") + "</h3><br>";
    page += "<h3>" + HeaderText(header, "pessoa_codigo") + " - " + HeaderText(header, "pessoa_nome") + "</h3><br>";
    page += "<hr>";
    page += "<table width=\"100%\" border=\"0\" align=\"center\">";
    page += "<tr><th>Codigo</th><th>Produto</th><th>Quantidade</th><th>Qtantidade Inf.</th></tr>";
    for (items.First(); !items.Eof(); items.Next()) {
        page += "<tr>";
        for (const char* field : {"produto_codigo", "produto_nome", "quantidade", "quantidadeinformada"})
            page += "<td>" + HtmlEscape(items[field].AsString()) + "</td>";
        page += "</tr>";
    }
    page += "</table></div></body></html>";
    return page;
}

}  // namespace zelto::core
