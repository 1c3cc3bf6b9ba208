/*
 * Builds HTML strings: escaping of text, the common page head, and the closing scripts.
 * DataSetToHtmlPage joins these around a table, one header cell per field and one row per record.
 * The page's body comes between HtmlPageHead and HtmlPageScriptsAndEnd, so a caller that builds
 * its own page keeps that order.
 */
#include "data/json/html_page.h"

namespace zelto {

namespace {

// & < > always become references; `quotes` decides " and '. For example, a"<b gives a&quot;&lt;b
// with quotes and a"&lt;b without.
std::string Escape(std::string_view text, bool quotes) {
    std::string out;
    // The output is never shorter than the input, so this avoids most regrowth.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += quotes ? "&quot;" : "\""; break;
            case '\'': out += quotes ? "&#39;" : "'"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::string HtmlEscape(std::string_view text) { return Escape(text, true); }

std::string HtmlEscapeText(std::string_view text) { return Escape(text, false); }

std::string HtmlPageHead(std::string_view title, std::string_view extra_head) {
    std::string head =
        "<!DOCTYPE html>"
        "<html lang=\"pt\">"
        "<head>"
        "<meta charset=\"utf-8\">"
        "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>";
    head += HtmlEscape(title);
    head += "</title>"
            "<link rel=\"stylesheet\" href=\"https://maxcdn.bootstrapcdn.com/bootstrap/3.3.2/css/bootstrap.min.css\">";
    // Goes in unescaped; the caller supplies finished markup.
    head += extra_head;
    head += "</head>";
    return head;
}

std::string_view HtmlPageScriptsAndEnd() {
    return "<script src=\"https://ajax.googleapis.com/ajax/libs/jquery/1.11.2/jquery.min.js\"></script>"
           "<script src=\"js/bootstrap.min.js\"></script>"
           "</body></html>";
}

std::string DataSetToHtmlPage(DataSet& ds, std::string_view title, std::string_view footer) {
    // The head's title is always "Zelto"; the `title` argument appears only in the h1.
    std::string page = HtmlPageHead("Zelto",
                                    "<!--[if lt IE 9]>"
                                    "<script src=\"https://oss.maxcdn.com/html5shiv/3.7.2/html5shiv.min.js\"></script>"
                                    "<script src=\"https://oss.maxcdn.com/respond/1.4.2/respond.min.js\"></script>"
                                    "<![endif]-->");
    page += "<body>";
    page += "<h1>" + HtmlEscape(title) + "</h1> <br /> ";
    page += "<div class=\"table-responsive\"><table class=\"table\">";
    page += "<thead><tr>";
    for (const FieldDef& f : ds.Fields()) page += "<th>" + HtmlEscape(f.name) + "</th>";
    page += "</tr></thead>";
    // An inactive dataset gives a table with headers and no rows.
    if (ds.Active()) {
        // This walk moves the dataset's cursor, so it ends after the last row.
        for (ds.First(); !ds.Eof(); ds.Next()) {
            page += "<tbody><tr>";
            for (size_t f = 0; f < ds.FieldCount(); ++f) page += "<td>" + HtmlEscape(ds.FieldAt(f).AsString()) + "</td>";
            page += "</tr></tbody>";
        }
    }
    page += "</table></div>";
    page += "<br /><div class=\"table-responsive\">";
    // The footer is inserted as raw HTML.
    page += footer;
    page += "</div>";
    page += HtmlPageScriptsAndEnd();
    return page;
}

}  // namespace zelto
