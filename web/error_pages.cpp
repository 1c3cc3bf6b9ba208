/*
 * Builds the framework's HTML answer pages by concatenation; the route page's text and every part
 * of the failure page pass through AppendHtmlText, which rewrites only "<", ">" and "&".
 */
#include "web/error_pages.h"

namespace zelto::web {

void AppendHtmlText(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            default: out += c;
        }
    }
}

std::string ContextListPage(int status, std::string_view reason) {
    // The space after "<html>" belongs to the fixed text that clients match.
    std::string page = "<html> ";
    page += std::to_string(status);
    page += ' ';
    page += reason;
    page += "</html>";
    return page;
}

std::string RouteErrorPage(int status, std::string_view reason, std::string_view text) {
    std::string page = "<html><body><h1>";
    page += std::to_string(status);
    page += ' ';
    page += reason;
    page += "</h1><p>";
    // Only the text is escaped; status and reason go in as given.
    AppendHtmlText(page, text);
    page += "</p></body></html>";
    return page;
}

std::string ComponentFailurePage(std::string_view c, std::string_view e, std::string_view m) {
    std::string page;
    // Each of the three parts appears twice, hence the doubling, and 400 covers the fixed markup;
    // escaping can still grow the page beyond this.
    page.reserve(400 + 2 * (c.size() + e.size() + m.size()));
    page += "<!DOCTYPE html>\n<html>\n  <head>\n    <title>500 Internal Error</title>\n  </head>\n  <body>\n";
    page += "    <h1>";
    AppendHtmlText(page, c);
    page += " caused ";
    AppendHtmlText(page, e);
    page += "</h1>\n    <h2>Exception message: ";
    AppendHtmlText(page, m);
    page += "</h2>\n    <p>Execution of method ";
    AppendHtmlText(page, c);
    page += ".Service caused an exception of type \"";
    AppendHtmlText(page, e);
    page += "\". The exception message was \"";
    AppendHtmlText(page, m);
    page += "\".</p>\n";
    page += "    <hr />\n";
    page.append("    <p><small>").append(kFrameworkNameAndVersion).append("</small></p>\n");
    page += "  </body>\n</html>";
    return page;
}

}  // namespace zelto::web
