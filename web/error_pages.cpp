#include "web/error_pages.h"

namespace zelto::web {

std::string ContextListPage(int status, std::string_view reason) {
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
    page += text;
    page += "</p></body></html>";
    return page;
}

std::string ComponentFailurePage(std::string_view c, std::string_view e, std::string_view m) {
    std::string page;
    page.reserve(400 + 2 * (c.size() + e.size() + m.size()));
    page += "<!DOCTYPE html>\n<html>\n  <head>\n    <title>500 Internal Error</title>\n  </head>\n  <body>\n";
    page.append("    <h1>").append(c).append(" caused ").append(e).append("</h1>\n");
    page.append("    <h2>Exception message: ").append(m).append("</h2>\n");
    page.append("    <p>Execution of method ").append(c).append(".Service caused an exception of type \"");
    page.append(e).append("\". The exception message was \"").append(m).append("\".</p>\n");
    page += "    <hr />\n";
    page.append("    <p><small>").append(kFrameworkNameAndVersion).append("</small></p>\n");
    page += "  </body>\n</html>";
    return page;
}

}  // namespace zelto::web
